// The one gate of the main window's commands: asked for every command as it
// arrives, before any handler runs, and by the enable rules of the menus and
// the toolbar, so that what is greyed and what runs cannot disagree. Every
// command starts something and runs only while idle, except those in the
// table of CommandGate.cpp.
#pragma once

#include "engine/COperationEngine.h"

#include <span>

class CQVXConfigurationView;

struct CommandRule {
    int command;
    COperationEngine::Request request;
    // Told when the command comes while an operation runs (0: nothing is
    // told), after the warning sound when sound is set.
    int busyMessage = 0;
    bool sound = false;
};

// The commands whose rule is not "starts something, no message".
std::span<const CommandRule> CommandRules();
// A command of the main window: an item of its menu, a toolbar button, an
// accelerator, a recent-file entry.
bool IsWindowCommand(int command);
CommandRule RuleOf(int command);

enum class GateAnswer {
    Run,     // the handler runs now
    Later,   // a link call is under way: it comes again once the call has returned
    Tell,    // refused with the busy message (the command is greyed)
    Refuse,  // refused without a word (the command is greyed)
};
GateAnswer AskGate(const CQVXConfigurationView& view, int command);
// The enable rule: enabled exactly when the command runs now or later.
bool GateEnables(const CQVXConfigurationView& view, int command);
