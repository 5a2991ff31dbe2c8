// Scripted answers for the window tests: message boxes answered in turn
// (each still recorded by the fixture's recorder), and the file dialog
// answered with paths while its requests are kept.
#pragma once

#include "tests/client/MessageBoxRecorder.h"
#include "ui/kit/CFileDialog.h"

#include <deque>
#include <vector>

// The next boxes get these answers in turn, later ones OK.
class BoxAnswers {
public:
    BoxAnswers(MessageBoxRecorder& recorder, std::vector<int> answers) : m_answers(answers.begin(), answers.end())
    {
        m_previous = SetMessageBoxHandler([this, &recorder](const std::string& text, const std::string& caption,
                                                            unsigned type) {
            recorder.boxes.push_back({text, caption, type});
            if (m_answers.empty())
                return IDOK;
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~BoxAnswers() { SetMessageBoxHandler(m_previous); }
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;

private:
    std::deque<int> m_answers;
    MessageBoxHandler m_previous;
};

// The file dialog answers these paths in turn ("" is Cancel, so is running
// out of them) and keeps every request it was shown with.
class FileDialogAnswers {
public:
    explicit FileDialogAnswers(std::vector<wxString> paths = {}) : m_paths(paths.begin(), paths.end())
    {
        m_previous = SetFileDialogHandler([this](const FileDialogRequest& request) {
            requests.push_back(request);
            if (m_paths.empty())
                return wxString();
            const wxString path = m_paths.front();
            m_paths.pop_front();
            return path;
        });
    }
    ~FileDialogAnswers() { SetFileDialogHandler(m_previous); }
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;

    std::vector<FileDialogRequest> requests;

private:
    std::deque<wxString> m_paths;
    FileDialogHandler m_previous;
};
