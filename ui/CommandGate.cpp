#include "ui/CommandGate.h"

#include "res/Resource.h"
#include "res/Templates.h"
#include "ui/CQVXConfigurationView.h"

#include <wx/docview.h>

#include <algorithm>
#include <set>

namespace {

using R = COperationEngine::Request;

// Anything else starts something and waits for idle.
constexpr CommandRule kRules[] = {
    // The operations, told as the engine's busy messages.
    {ID_TRANSFER_UPLOAD, R::Start, IDS_BUSY_UPLOAD, true},
    {ID_UPLOAD_BUTTON, R::Start, IDS_BUSY_UPLOAD, true},
    {ID_TRANSFER_DOWNLOAD, R::Start, IDS_BUSY_DOWNLOAD, true},
    {ID_DOWNLOAD_BUTTON, R::Start, IDS_BUSY_DOWNLOAD, true},
    {ID_MONITORING_MONITOR, R::Start, IDS_BUSY_MONITOR, true},
    {ID_MONITOR_BUTTON, R::Start, IDS_BUSY_MONITOR, true},
    {ID_TRANSFER_SET_IDENTITY, R::Start, IDS_BUSY_IDENTITY, true},
    // The record's file must not change under an operation.
    {ID_FILE_NEW, R::Start, IDS_IDLE_TO_LOAD},
    {ID_FILE_OPEN, R::Start, IDS_IDLE_TO_LOAD},
    {ID_FILE_SAVE, R::Start, IDS_IDLE_TO_SAVE},
    {ID_FILE_SAVE_AS, R::Start, IDS_IDLE_TO_SAVE},
    {ID_STOP_BUTTON, R::Stop},
    {ID_MONITORING_STOP, R::Stop},
    {ID_APP_EXIT, R::Close},
    // The port choice has always been open during an operation; the port
    // is taken at the next call of the link.
    {ID_COMM_COM1, R::Beside},
    {ID_COMM_COM2, R::Beside},
    {ID_COMM_COM3, R::Beside},
    {ID_COMM_COM4, R::Beside},
    {ID_COMM_COMX, R::Beside},
    {ID_COMM_SERIAL_PORTS, R::Beside},
    {ID_MONITORING_LOG_CSV, R::Monitoring},
    // Windows that watch what runs, and help.
    {ID_MONITORING_TRENDS, R::Beside},
    {ID_VIEW_COMMUNICATION_TRACE, R::Beside},
    {ID_HELP_MANUAL, R::Beside},
    {ID_HELP_TARNWELL, R::Beside},
    {ID_APP_ABOUT, R::Beside},
    // The record printed as it stands, the bars, the focused field's editing.
    {ID_FILE_PRINT, R::Beside},
    {ID_FILE_PRINT_PREVIEW, R::Beside},
    {ID_FILE_PRINT_SETUP, R::Beside},
    {ID_VIEW_TOOLBAR, R::Beside},
    {ID_VIEW_STATUS_BAR, R::Beside},
    {ID_EDIT_UNDO, R::Beside},
    {ID_EDIT_CUT, R::Beside},
    {ID_EDIT_COPY, R::Beside},
    {ID_EDIT_PASTE, R::Beside},
    {ID_NEXT_PANE, R::Beside},
    {ID_PREV_PANE, R::Beside},
};

bool IsRecentFile(int command)
{
    return command >= wxID_FILE1 && command <= wxID_FILE9;
}

// What the view adds to the engine's answer.
bool ViewAllows(const CQVXConfigurationView& view, int command, COperationEngine::Activity now)
{
    using A = COperationEngine::Activity;
    switch (command) {
    case ID_MONITORING_LOG_CSV: return !view.Engine().IsLogging();
    // A comparison reads the device with an operation of its own.
    case ID_STOP_BUTTON:
    case ID_MONITORING_STOP: return view.Engine().IsComparing() && (now == A::Operation || now == A::LinkCall);
    default: break;
    }
    if (IsRecentFile(command)) {
        const wxDocManager* manager = view.GetDocumentManager();
        return manager && static_cast<size_t>(command - wxID_FILE1) < manager->GetHistoryFilesCount();
    }
    return true;
}

bool Allowed(const CQVXConfigurationView& view, const CommandRule& rule, COperationEngine::Activity now)
{
    const bool engine = view.Engine().MayRun(rule.request, now);
    // Stop: the engine's operation or the comparison's; the others: both agree.
    if (rule.request == R::Stop)
        return engine || ViewAllows(view, rule.command, now);
    return engine && ViewAllows(view, rule.command, now);
}

}  // namespace

std::span<const CommandRule> CommandRules()
{
    return kRules;
}

bool IsWindowCommand(int command)
{
    static const std::set<int> commands = [] {
        std::set<int> all;
        for (const MenuTemplate& line : MainMenuTemplate())
            if (line.line == MenuLine::Item)
                all.insert(line.command);
        for (const AcceleratorTemplate& accelerator : MainAccelerators())
            all.insert(accelerator.command);
        for (int button : MainToolbarButtons())
            if (button != 0)
                all.insert(button);
        for (const CommandRule& rule : kRules)
            all.insert(rule.command);
        return all;
    }();
    return IsRecentFile(command) || commands.count(command) != 0;
}

CommandRule RuleOf(int command)
{
    const auto* found = std::find_if(std::begin(kRules), std::end(kRules),
                                     [command](const CommandRule& rule) { return rule.command == command; });
    if (found != std::end(kRules))
        return *found;
    // A recent file is opened as File Open opens one.
    if (IsRecentFile(command))
        return CommandRule{command, R::Start, IDS_IDLE_TO_LOAD};
    return CommandRule{command, R::Start};
}

GateAnswer AskGate(const CQVXConfigurationView& view, int command)
{
    using A = COperationEngine::Activity;
    const CommandRule rule = RuleOf(command);
    const A now = view.Engine().CurrentActivity();
    if (now == A::LinkCall && rule.request != R::Stop) {
        // Nothing else runs inside the link's wait, where a box or a dialog
        // would hold the call under it: what an operation allows comes again
        // once the call has returned, and so does its busy message.
        if (Allowed(view, rule, A::Operation) || rule.busyMessage != 0)
            return GateAnswer::Later;
        return GateAnswer::Refuse;
    }
    if (Allowed(view, rule, now))
        return GateAnswer::Run;
    if (now == A::Operation && rule.busyMessage != 0)
        return GateAnswer::Tell;
    return GateAnswer::Refuse;
}

bool GateEnables(const CQVXConfigurationView& view, int command)
{
    using A = COperationEngine::Activity;
    const CommandRule rule = RuleOf(command);
    const A now = view.Engine().CurrentActivity();
    // During a link call a command is enabled as it is between the calls.
    return Allowed(view, rule, now == A::LinkCall && rule.request != R::Stop ? A::Operation : now);
}
