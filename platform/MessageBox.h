// The program's one message-box function. Every box of the program goes
// through ShowMessageBox; the GUI installs a handler that shows a real dialog,
// tests install one that records the box and answers it.
#pragma once

#include <functional>
#include <string>

// Buttons (low nibble), icon and default button, combined with |.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned type)>;

// Shows a box and returns the button chosen. Without an installed handler the
// box goes to standard error and the default button is taken.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type);

// Installs a handler and returns the previous one (empty = the stderr default).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Installs a handler for the calling thread alone, ahead of the process's
// (empty: the process's again), and returns the thread's previous one. A
// thread that runs a device of its own tells its boxes this way.
MessageBoxHandler SetThreadMessageBoxHandler(MessageBoxHandler handler);

// Text of a C library errno, as strerror gives it.
std::string SystemErrorText(int err);
