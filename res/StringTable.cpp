/*
 * Keeps the program's texts in one constant table and looks them up by number. FindResString scans
 * the table and hands out the raw text, ResString turns that into a wxString, and the prompt and
 * format functions build on ResString, so a missing number reaches their callers as an empty
 * string and not as an error. Plain strings and command prompts share one number space, and a
 * check at compile time keeps it free of duplicates. The table is the only shared state and is
 * never written, so calls need no order and no lock.
 */
#include "res/StringTable.h"

#include "res/Resource.h"

#include <cstddef>
#include <iterator>


namespace {

// One row of the table. It stays a plain aggregate of constant values so that the whole table can
// be a constexpr array, which the duplicate check below needs in order to read it at compile time.
struct StringEntry {
    // Either a string number (IDS_...) or the number of a command (ID_...). A command's prompt is
    // stored under the command's own number, so a handler that has the command id can ask for its
    // prompt without a second mapping. The two families must therefore not overlap.
    int id;
    // Points to a string literal, which lives as long as the program, so the pointer can be handed
    // out without a copy and must never be freed. The bytes are taken as UTF-8 by ResString. Pure
    // ASCII text meets that by itself, but the … in IDS_TRACE_SAVE also needs the compiler to
    // store narrow literals as UTF-8.
    const char* text;
};

// The order of rows is free, as lookup goes by id alone. Ids written as a base plus an offset form
// a run: IDS_BAUD_300 + 5 is "9600", so a new rate in the middle would shift the meaning of the
// later offsets. A run may have gaps: IDS_CLI_STEP_FIRST has no row for offsets 6 and 19. Markers
// differ by text: %1 and %2 are filled by FormatResString, while %d, %i and %s, and the date codes
// such as %b, are left alone by it and must keep agreeing with the code that formats them.
constexpr StringEntry kStrings[] = {
    {IDS_TEMPLATE, "QVX Configuration\n\nQVXCon\nQVX Files (*.cfg)\n.cfg\n"
                   "QVXConfiguration.Tarnwell Datat\nQVXCon Tarnwell Data"},
    {IDS_BUSY_EXIT, "Program must be idle to exit"},
    {IDS_DEVICE_INFO, "Device ID: %d\r\r\nHW Rev: %d.%d\r\r\nSW Rev: %d.%d.%02d\r\r\nProg Date: %s"},
    {IDS_RETRIES_RANGE, "Number of retries must be within the range 1-9"},
    {IDS_ADDRESS_RANGE, "MODBUS address must be within the range 1-247"},
    {IDS_DELAY_RANGE, "Alarm delay must be within the range 0-120 seconds"},
    {IDS_CFG_EXTENSION, "cfg"},
    {IDS_CFG_PATTERN, "*.cfg"},
    {IDS_CFG_FILTER, "QVX Config Files (*.cfg)|*.cfg||"},
    {IDS_ALREADY_RUNNING, "Cannot execute, there is a copy already running."},
    {IDS_COMM_BAD, "Bad Communication"},
    {IDS_COMM_IDLE, "Communication Idle"},
    {IDS_COMM_OK, "Communication OK"},
    {IDS_PORT_GONE, "The adapter of COM %1 was unplugged (%2)."},
    {IDS_PORT_BACK, "The adapter of COM %1 is back (%2)."},
    {IDS_PORTS_COLUMN_PORT, "Port"},
    {IDS_PORTS_COLUMN_DESCRIPTION, "Description"},
    {IDS_PORTS_COLUMN_BY_ID, "By-id name"},
    {IDS_PORTS_COLUMN_COM, "COM"},
    {IDS_PORTS_COLUMN_ACCESS, "Access"},
    {IDS_PORTS_ACCESS_YES, "yes"},
    {IDS_PORTS_ACCESS_NO, "no (group %1)"},
    {IDS_PORTS_FOLDER, "Ports folder: %1"},
    {IDS_PORTS_NO_FOLDER, "there is no ports folder, as HOME is not set and the account has no home folder"},
    {IDS_PORTS_FOLDER_NONE, "none (HOME is not set and the account has no home folder)"},
    {IDS_PORTS_MAP_FAILED, "COM %1 could not be mapped: %2"},
    {IDS_PORTS_UNMAP_FAILED, "The mapping of COM %1 could not be removed: %2"},
    {IDS_PORTS_MAP_STALE, "That port is gone; choose another."},
    {IDS_NETWORK_ADDRESS_INVALID,
     "Enter the server's address as rfc2217://HOST:PORT or tcp://HOST:PORT (an IPv6 address in brackets)."},
    {IDS_ERR_CALIBRATION_LOST, "ERROR  Calibration lost.\r\r\n"},
    {IDS_ERR_CONFIGURATION_BAD, "ERROR  Configuration bad.\r\r\n"},
    {IDS_ERR_CONFIGURATION_LOST, "ERROR  Configuration lost.\r\r\n"},
    {IDS_ERR_DIVISION_BY_ZERO, "ERROR  Division by zero.\r\r\n"},
    {IDS_ERR_EEPROM_BLANK, "ERROR  EEPROM blank.\r\r\n"},
    {IDS_ERR_EEPROM_FAIL, "ERROR  EEPROM fail.\r\r\n"},
    {IDS_ERR_HARDWARE_FAIL, "ERROR  Hardware fail.\r\r\n"},
    {IDS_NO_HART_COMMUNICATIONS, "No HART Communications\r\r\n"},
    {IDS_QVX_OK, "QVX OK\r\r\n"},
    {IDS_ERR_VALUE_OUT_OF_RANGE, "ERROR  Value out of range.\r\r\n"},
    {IDS_DOWNLOAD_FAILED, "Download Failed"},
    {IDS_DOWNLOADING, "Downloading"},
    {IDS_IDLE, "IDLE"},
    {IDS_MONITORING, "Monitoring Variables"},
    {IDS_SETTING_IDENTITY, "Setting Device Identity"},
    {IDS_UPLOAD_FAILED, "Upload Failed"},
    {IDS_UPLOADING, "Uploading"},
    {IDS_BIT0_SET, "Bit 0 Set"},
    {IDS_BROKEN_WIRE, "Broken Wire"},
    {IDS_HARDWARE_ERROR, "Hardware Error"},
    {IDS_BAD_CONFIGURATION, "Bad Configuration"},
    {IDS_INPUT_SATURATED, "Input Saturated"},
    {IDS_INPUT_OUT_OF_TABLE_RANGE, "Input Out of Table Range"},
    {IDS_BIT6_SET, "Bit 6 Set"},
    {IDS_NO_HART, "No HART"},
    {IDS_REPORT_HEADING_FONT, "Courier New"},
    {IDS_REPORT_TITLE_FONT, "Courier New"},
    {IDS_REPORT_TEXT_FONT, "Courier New"},
    {IDS_REPORT_TITLE, "TARNWELL - QVX Configuration"},
    {IDS_DATE_FORMAT, "%d %b %Y"},
    {IDS_DATE_TIME_FORMAT, "%d %b %Y %H:%M"},
    {IDS_BAUD_300, "300"},
    {IDS_BAUD_300 + 1, "600"},
    {IDS_BAUD_300 + 2, "1200"},
    {IDS_BAUD_300 + 3, "2400"},
    {IDS_BAUD_300 + 4, "4800"},
    {IDS_BAUD_300 + 5, "9600"},
    {IDS_BAUD_300 + 6, "19200"},
    {IDS_PARITY_NONE, "None"},
    {IDS_PARITY_NONE + 1, "Odd"},
    {IDS_PARITY_NONE + 2, "Even"},
    {IDS_WORD_ORDER_SWAPPED, "Swapped MSW"},
    {IDS_WORD_ORDER_SWAPPED + 1, "Standard LSW"},
    {IDS_FAIL_HOLD, "Hold Last Value"},
    {IDS_FAIL_HOLD + 1, "Preset to Value"},
    {IDS_FAIL_HOLD + 2, "Set to NaN"},
    {IDS_PLV1_OK, "PLV 1 OK"},
    {IDS_PLV2_OK, "PLV 2 OK"},
    {IDS_MANUAL_FAILED, "The QVX User Manual could not be opened."},
    {IDS_MANUAL_NO_PDF_VIEWER, "No program for PDF files is installed. Install a PDF viewer, for example:\n"
                               "    sudo apt install evince"},
    {IDS_IDLE_TO_LOAD, "Must be idle to load a configuration file"},
    {IDS_CONFIRM_NEW, "This action will delete all settings and set defaults\nDo you want to continue?"},
    {IDS_IDLE_TO_SAVE, "Must be idle to save a configuration file"},
    {IDS_CONFIRM_OPEN, "Loading a configuration file will delete all current settings\nDo you want to continue?"},
    {IDS_PLV1, "PLV 1"},
    {IDS_PLV2, "PLV 2"},
    {IDS_PLV1_DISABLED, "PLV 1 Disabled"},
    {IDS_PLV2_DISABLED, "PLV 2 Disabled"},
    {IDS_NO_PLV_COMMUNICATION, "No Communication with PLV\r\nPlease connect PLV %i and try again"},
    {IDS_PLV_DISABLED, "PLV Disabled"},
    {IDS_UPLOAD_FAILURE, "Upload Failure!!!"},
    {IDS_DOWNLOAD_FAILURE, "Download Failure!!!"},
    {IDS_IDENTITY_FAILURE, "Failed to set Device Identity"},
    {IDS_NOT_A_QVX, "The attached device is not a QVX."},
    {IDS_BUSY_UPLOAD, "Must be idle before uploading."},
    {IDS_BUSY_DOWNLOAD, "Must be idle before downloading."},
    {IDS_BUSY_MONITOR, "Must be idle before monitoring."},
    {IDS_BUSY_IDENTITY, "Must be idle before setting Device ID."},
    {IDS_CONFIRM_UPLOAD, "Please verify you wish to upload the QVXs configuration."},
    {IDS_CONFIRM_DOWNLOAD, "Please verify you wish to download\rthe configuration to the QVX."},
    {IDS_DOWNLOAD_STOPPED, "The Download was stopped part-way: the QVX holds an incomplete configuration.\n"
                           "Run the Download again before the QVX is used."},
    {IDS_IDENTITY_STOPPED, "Setting the Device Identity was stopped part-way: the QVX holds an incomplete "
                           "configuration.\nSet the Device Identity again before the QVX is used."},
    {IDS_ALARM_DELAY_RESET, "Alarm %1 delay > 120, set to 0 seconds."},
    {IDS_ADDRESS_RESET, "MODBUS address > 247, set to 1."},
    // Command prompts: status bar text, newline, tooltip.
    {ID_UPLOAD_BUTTON, "Upload Configuration\nUpload Configuration"},
    {ID_DOWNLOAD_BUTTON, "Download Configuration\nDownload Configuration"},
    {ID_MONITOR_BUTTON, "Monitor HART variables \nMonitor"},
    {ID_STOP_BUTTON, "Stop!\nStop!"},
    {ID_HELP_MANUAL, "QVX Manual \nQVX Manual"},
    {IDS_APP_NAME, "QVX Configuration"},
    {IDS_IDLE_MESSAGE, " "},
    {IDS_PREVIEW_TWO_PAGE, "&Two Page"},
    {IDS_PREVIEW_ONE_PAGE, "&One Page"},
    {IDS_PREVIEW_FAILED, "Print preview creation failed."},
    {IDS_PRINT_FAILED, "Could not start print job."},
    {IDS_PDF_FAILED, "The report could not be written to %1."},
    {IDS_CLI_USAGE,
     "Usage: qvx COMMAND [OPTIONS]\n"
     "Configures and watches QVX field gateways without a window.\n"
     "\n"
     "Commands:\n"
     "  upload --port N [-o FILE.cfg]     read the device's configuration; with -o, save it\n"
     "  download FILE.cfg --port N [--yes]  write a configuration file into the device\n"
     "  compare FILE.cfg --port N         list the fields where file and device differ\n"
     "  identity --port N                 device identity and both modules' HART identity\n"
     "  monitor --port N [--cycles C | --seconds S] [--plv 1|2|both] [--csv OUT]\n"
     "          [--keep-going]            one line (or CSV row) per monitoring cycle\n"
     "  show FILE.cfg                     the configuration file in words\n"
     "  report FILE.cfg --pdf OUT.pdf     the one-page configuration report as a PDF\n"
     "  history [--device ID|--tag TAG] [--since DATE] [--json]\n"
     "                                    what was read from and written to each device;\n"
     "                                    history show ROW [-o FILE.cfg], history diff ROW1 ROW2\n"
     "\n"
     "Options:\n"
     "  --port LIST   COM port numbers: 3, 1,3-5, or repeated; all at once, each\n"
     "                port's output whole and in order. Without it, the port\n"
     "                stored by QVX Configuration.\n"
     "  --jobs N      at most N ports at once\n"
     "  --json        one JSON object per port (monitor: per cycle), with numbers,\n"
     "                true/false and null; a failed port's has its error\n"
     "  --keep-going  monitor: go on after a failed cycle\n"
     "  --yes         download without asking\n"
     "  --quiet       no progress line and no messages but errors\n"
     "  --no-history  record nothing in the history of operations\n"
     "  --accept-incomplete  take a device whose last download did not finish as it is\n"
     "  -h, --help    this text;  -V, --version  the version\n"
     "\n"
     "Ctrl+C, SIGTERM or SIGHUP stop a download at its next step, as Stop does.\n"
     "Exit status: 0 done (and equal), 1 refused or different, 2 usage,\n"
     "3 communication failure (no reply, not a QVX, port missing or denied),\n"
     "4 the gateway holds, or may hold, an incomplete configuration.\n"},
    {IDS_CLI_SHORT_USAGE, "Usage: qvx upload|download|compare|identity|monitor|show|report ... (qvx --help)"},
    {IDS_CLI_NOT_AS_PAGES,
     "The file holds values the configuration pages would change (tag, module flags, alarm bits, word order, parity or fail response)."},
    {IDS_CLI_BAUD_RESET, "MODBUS baud rate is not one of the listed rates, set to 9600."},
    {IDS_CLI_CHANNEL_OK, "OK"},
    {IDS_CLI_PORT_HEADER, "== COM%1 =="},
    {IDS_CLI_DOWNLOAD_REFUSED, "Download refused: the window would correct or refuse this file. Nothing was written."},
    {IDS_CLI_NEEDS_YES, "Download needs confirmation: give --yes when not on a terminal. Nothing was written."},
    {IDS_CLI_DIFFERENCE, "%1: file %2, device %3"},
    {IDS_CLI_WRITTEN, "%1 written."},
    {IDS_CLI_TAG, "QVX Tag: %1"},
    {IDS_CLI_STEP_FIRST + 0, "starting"},
    {IDS_CLI_STEP_FIRST + 1, "finishing"},
    {IDS_CLI_STEP_FIRST + 2, "reading the identity"},
    {IDS_CLI_STEP_FIRST + 3, "reading the tag"},
    {IDS_CLI_STEP_FIRST + 4, "writing the tag"},
    {IDS_CLI_STEP_FIRST + 5, "reading the device status"},
    {IDS_CLI_STEP_FIRST + 7, "reading the module enables"},
    {IDS_CLI_STEP_FIRST + 8, "writing the module enables"},
    {IDS_CLI_STEP_FIRST + 9, "reading the HART retries"},
    {IDS_CLI_STEP_FIRST + 10, "writing the HART retries"},
    {IDS_CLI_STEP_FIRST + 11, "reading PLV 1 channel %1"},
    {IDS_CLI_STEP_FIRST + 12, "reading PLV 2 channel %1"},
    {IDS_CLI_STEP_FIRST + 13, "reading the alarms"},
    {IDS_CLI_STEP_FIRST + 14, "writing the alarms"},
    {IDS_CLI_STEP_FIRST + 15, "reading the MODBUS settings"},
    {IDS_CLI_STEP_FIRST + 16, "writing the MODBUS settings"},
    {IDS_CLI_STEP_FIRST + 17, "starting the configuration write"},
    {IDS_CLI_STEP_FIRST + 18, "ending the configuration write"},
    {IDS_CLI_STEP_FIRST + 20, "writing the identity"},
    {IDS_CLI_STEP_FIRST + 21, "writing the programmed date"},
    {IDS_CLI_STEP_FIRST + 22, "checking the device"},
    {IDS_COMPARE_EQUAL, "The device's configuration equals the record's."},
    {IDS_COMPARE_DIFFER, "%1 fields differ between the record and the device."},
    {ID_MONITORING_LOG_CSV, "Log each monitoring cycle to a CSV file\nLog to CSV"},
    {ID_TRANSFER_COMPARE, "Read the device's configuration and list where it differs from the record\nCompare with Device"},
    {IDS_LOG_CSV_FILTER, "CSV files (*.csv)|*.csv|All files (*)|*"},
    {IDS_LOG_CSV_FAILED, "The monitoring log could not be written to %1: %2"},
    {IDS_COMPARE_COLUMNS, "Field"},
    {IDS_COMPARE_COLUMNS + 1, "Record"},
    {IDS_COMPARE_COLUMNS + 2, "Device"},
    {IDS_COMPARE_FAILED, "The device's configuration could not be read; nothing was compared."},
    {IDS_CLI_FAILED_AT, "While %1, at point 0x%2%3."},
    {IDS_CLI_WHY_NO_REPLY, "no reply"},
    {IDS_CLI_WHY_CHECKSUM, "a reply with a bad checksum"},
    {IDS_CLI_WHY_PARTIAL, "a partial reply"},
    {IDS_CLI_WHY_SHORT, "a reply shorter than the point"},
    {IDS_CLI_WHY_LONG, "a reply longer than the point"},
    {IDS_CLI_WHY_DEVICE_ERROR, "the device answered error %1, %2"},
    {IDS_CLI_WHY_LINK_ERROR, "result code %1, %2"},
    {IDS_CLI_SUMMARY, "%1 ports: %2 done, %3 failed, %4 different"},
    {IDS_CLI_DOWNLOAD_NOT_BEGUN, "The Download was stopped before the configuration write began: nothing of the "
                                 "configuration was written."},
    {IDS_CLI_PORTS_PROGRESS, "%1 ports: %2 done, %3 failed"},
    {IDS_CLI_INCOMPLETE, "The QVX holds, or may hold, an incomplete configuration: run the Download again before "
                         "the QVX is used."},
    {IDS_CLI_NEXT_CYCLE, "next cycle in %1 s"},
    {IDS_CLI_NOT_BEGUN, "Stopped before this port's turn came: nothing was done on it."},
    {IDS_CLI_FAILED_AT_POINT, "The identity could not be read at point 0x%2%3."},
    {IDS_COMPARING, "Comparing with Device"},
    {IDS_PORTS_MAP_TAKEN, "COM %1 is mapped to %2.\nMap COM %1 to the chosen port instead?"},
    {IDS_CMDLINE_USAGE, "Usage: %1 [FILE.cfg]\n"
                        "       %1 --pdf OUT.pdf FILE.cfg\n"
                        "       %1 /p FILE.cfg\n"
                        "       %1 /pt FILE.cfg PRINTER DRIVER PORT\n"},
    {IDS_CMDLINE_SUMMARY, "Configures and watches a QVX field gateway over a serial port."},
    {IDS_CMDLINE_HELP, "\n"
                       "  FILE.cfg        open this configuration file in the main window\n"
                       "  --pdf OUT.pdf   write the report of FILE.cfg to OUT.pdf and end\n"
                       "  /p              print FILE.cfg on the default printer and end\n"
                       "  /pt             print FILE.cfg on the printer PRINTER and end\n"
                       "  -h, --help      print this text and end\n"
                       "  --version       print the version and end\n"
                       "\n"
                       "The switches /p and /pt may also be written -p and -pt.\n"
                       "Exit status: 0 done, 1 the report or print failed, 2 a wrong command line.\n"},
    {IDS_CMDLINE_TRY, "Try '%1 --help' for more information."},
    {IDS_CMDLINE_EXTRA, "Unexpected parameter '%1'"},
    {IDS_CMDLINE_NO_FILE, "No configuration file named for '%1'"},
    {IDS_LOCK_FAILED, "Cannot execute, the lock file %1 could not be made: %2."},
    {IDS_NOT_A_FILE, "%1 is not a regular file."},
    {IDS_OUTPUT_IS_INPUT, "%1 is the configuration file itself; the report needs a file of its own."},
    {IDS_PDF_WRITE_FAILED, "The report could not be written to %1: %2."},
    {IDS_UNKNOWN_FORMAT, "The format of file '%1' couldn't be determined."},
    {IDS_SETTINGS_UNREADABLE, "The settings file %1 could not be read.\r\nThe program starts with its default settings and writes a new settings file at exit."},
    {ID_FILE_NEW, "Set Default Configuration\nDefault Configuration"},
    {ID_COMM_SERIAL_PORTS, "List the serial ports and give them COM numbers\nSerial Ports"},
    {ID_FILE_OPEN, "Open a saved configuration\nOpen Configuration"},
    {ID_FILE_SAVE, "Save the current configuration\nSave Configuration"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the current configuration\nPrint Configuration"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_FILE_MRU_FILE1 + 1, "Open this document"},
    {ID_FILE_MRU_FILE1 + 2, "Open this document"},
    {ID_FILE_MRU_FILE1 + 3, "Open this document"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    // The communication trace and trends windows.
    {ID_VIEW_COMMUNICATION_TRACE, "Show every frame sent to and received from the QVX\nCommunication Trace"},
    {ID_MONITORING_TRENDS, "Plot the monitored channels against time\nTrends"},
    {IDS_TRACE_TITLE, "Communication Trace"},
    {IDS_TRACE_PAUSE, "&Pause"},
    {IDS_TRACE_RESUME, "&Resume"},
    {IDS_TRACE_CLEAR, "&Clear"},
    {IDS_TRACE_SAVE, "&Save as Text…"},
    {IDS_TRACE_COLUMNS, "Time (s)"},
    {IDS_TRACE_COLUMNS + 1, "Port"},
    {IDS_TRACE_COLUMNS + 2, "Direction"},
    {IDS_TRACE_COLUMNS + 3, "Bytes"},
    {IDS_TRACE_COLUMNS + 4, "Result"},
    {IDS_TRACE_COUNT, "%1 frames"},
    {IDS_TRACE_COUNT_LOST, "%1 frames, %2 lost while the ring was full"},
    {IDS_TRACE_PAUSED, " (paused: new frames are kept, not shown)"},
    {IDS_TRACE_UNAVAILABLE, "The trace of the VESK COM component cannot be read (error 0x%1)."},
    {IDS_TRACE_SAVE_FAILED, "The trace could not be written to %1: %2."},
    {IDS_TRACE_FILE_PROBLEM, "Trace: %1"},
    {IDS_TRACE_FILTER, "Text files (*.txt)|*.txt|All files (*)|*"},
    {IDS_TRACE_SAVE_TITLE, "Save Trace as Text"},
    {IDS_TRENDS_TITLE, "Trends"},
    {IDS_TRENDS_SPANS, "Last 1 minute"},
    {IDS_TRENDS_SPANS + 1, "Last 10 minutes"},
    {IDS_TRENDS_SPANS + 2, "Last 60 minutes"},
    {IDS_TRENDS_AUTOSCALE, "&Autoscale"},
    {IDS_TRENDS_CHANNEL, "Ch %1"},
    {IDS_TRENDS_WAITING, "Start monitoring (Monitoring, Monitor) to plot the channels of the module shown."},
    {IDS_TRENDS_SHOWING, "%1: %2 cycles since %3"},
    {IDS_TRENDS_ALL, "A&ll"},
    {IDS_TRENDS_NONE, "&None"},
    // The history of operations.
    {IDS_HISTORY_INCOMPLETE, "The last download to this QVX, on %1 from %2, did not finish: the device may hold an "
                             "incomplete configuration. Download the configuration again."},
    {IDS_HISTORY_KEPT, "The history database could not be read. It was kept as %1, and a new one was made at %2."},
    {IDS_HISTORY_UNAVAILABLE, "The history of operations cannot be kept in %1: %2. Operations go on without it."},
    {IDS_HISTORY_NO_HOME, "There is no home folder: operations go on without a history."},
    {IDS_HISTORY_WRITE_FAILED, "The history could not be written (%1). Operations go on; the history may miss some."},
    {IDS_HISTORY_ACCEPTED, "The last download to this QVX, on %1 from %2, did not finish; its configuration is "
                           "accepted as it is."},
    {IDS_HISTORY_TITLE, "History"},
    {IDS_HISTORY_DEVICE_COLUMNS, "Tag"},
    {IDS_HISTORY_DEVICE_COLUMNS + 1, "Device ID"},
    {IDS_HISTORY_DEVICE_COLUMNS + 2, "Last seen"},
    {IDS_HISTORY_COLUMNS, "Time"},
    {IDS_HISTORY_COLUMNS + 1, "Operation"},
    {IDS_HISTORY_COLUMNS + 2, "Outcome"},
    {IDS_HISTORY_COLUMNS + 3, "User"},
    {IDS_HISTORY_COLUMNS + 4, "Port"},
    {IDS_HISTORY_OPERATIONS, "Upload"},
    {IDS_HISTORY_OPERATIONS + 1, "Download"},
    {IDS_HISTORY_OPERATIONS + 2, "Set identity"},
    {IDS_HISTORY_OPERATIONS + 3, "Compare"},
    {IDS_HISTORY_OPERATIONS + 4, "Identity read"},
    {IDS_HISTORY_OPERATIONS + 5, "Monitor session"},
    {IDS_HISTORY_OUTCOMES, "Done"},
    {IDS_HISTORY_OUTCOMES + 1, "Failed"},
    {IDS_HISTORY_OUTCOMES + 2, "Stopped part-way"},
    {IDS_HISTORY_OUTCOMES + 3, "No end recorded"},
    {IDS_HISTORY_OUTCOMES + 4, "In progress"},
    {IDS_HISTORY_OPEN, "&Open as Configuration"},
    {IDS_HISTORY_COMPARE, "&Compare…"},
    {IDS_HISTORY_EXPORT, "&Export…"},
    {IDS_HISTORY_RECORD, "&Record a history of operations"},
    {IDS_HISTORY_KEEP, "Keep for"},
    {IDS_HISTORY_KEEP_DAYS, "days (0: forever)"},
    {IDS_HISTORY_NO_CONFIG, "This entry holds no configuration."},
    {IDS_HISTORY_PICK_TWO, "Select one entry to compare with the pages, or two entries to compare with each other."},
    {IDS_HISTORY_EXPORT_FILTER, "CSV files (*.csv)|*.csv|All files (*)|*"},
    {IDS_HISTORY_EXPORT_FAILED, "The history could not be written to %1: %2"},
    {IDS_HISTORY_COMPARE_TITLE, "Compare"},
    {IDS_HISTORY_COMPARE_COLUMNS, "Field"},
    {IDS_HISTORY_THE_PAGES, "The pages"},
    {IDS_HISTORY_COMPARE_SUMMARY, "%1 of the fields differ."},
    {IDS_HISTORY_EMPTY, "No operation has been recorded yet."},
    {IDS_HISTORY_OFF, "Operations are not being recorded."},
    {IDS_HISTORY_ENTRY_NAME, "%1 %2"},
    {IDS_HISTORY_STATE, "Operations of this device: %1. Devices in the history: %2. File: %3"},
    {IDS_HISTORY_COMPARE_EQUAL, "The two configurations are equal."},
    {IDS_HISTORY_UNIDENTIFIED, "(no device identified)"},
    {ID_FILE_HISTORY, "Show what was read from and written to each device\nHistory"},
    // The framework's document and file dialog flow.
    {IDS_OPEN_FILE_TITLE, "Open"},
    {IDS_SAVE_FILE_TITLE, "Save As"},
    {IDS_ASK_TO_SAVE, "Save changes to %1?"},
    {IDS_ASK_TO_CREATE, "%1\nThis file does not exist.\nDo you want to create it?"},
    {IDS_ASK_TO_REPLACE, "%1 already exists.\nDo you want to replace it?"},
    // The data exchange checks.
    {IDS_PARSE_INT, "Enter an integer."},
    {IDS_PARSE_REAL, "Enter a number."},
    {IDS_PARSE_INT_RANGE, "Enter an integer between %1 and %2."},
    {IDS_PARSE_BYTE, "Enter an integer between 0 and 255."},
    {IDS_PARSE_STRING_SIZE, "Enter no more than %1 characters."},
    {IDS_PARSE_UINT, "Enter a positive integer."},
};

// Two texts under one number would hide one of them.
constexpr bool IdentifiersAreUnique()
{
    // Compares each pair of rows once. The inner index starts at i + 1, because a row compared
    // with itself would always count as a duplicate, and earlier pairs have already been seen:
    // four rows give 3 + 2 + 1 = 6 comparisons. The work grows with the square of the table, but
    // the static_assert below has the compiler do it, so it costs nothing at run time.
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        for (std::size_t j = i + 1; j < std::size(kStrings); ++j)
            if (kStrings[i].id == kStrings[j].id)
                return false;
    // Reached only when no pair matched. Gaps between the numbers are fine, as only equality is
    // tested, not order or closeness.
    return true;
}
// Stops the build when two rows have the same number. The likely way to get there is a run that
// grows into its neighbour: if a base is 100 and has the offsets 0 to 2, it takes 100, 101 and
// 102, and another constant defined as 101 in res/Resource.h fails here. Without the check the
// later row would still compile but could never be found, as FindResString returns the first
// match.
static_assert(IdentifiersAreUnique(), "two strings share an identifier");

}  // namespace

// Returns the table's own pointer, so the result stays valid for the whole run and the caller must
// neither free nor change it. A caller has to test for nullptr before using it. ResString does
// this for its callers and is the simpler choice where a missing text may pass as an empty one.
// Because the table is constant-initialized, the function also works while static objects of other
// files are still being constructed.
const char* FindResString(int id)
{
    // A linear search from the first row: the table needs no sorting, and a new row can be put
    // next to related ones. A text near the end, or a number that is not there, costs a pass over
    // nearly the whole table, which matters only if it is called in a tight loop. The first match
    // wins, and the unique ids make it the only one.
    for (const StringEntry& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    // Tells an unknown number apart from a text that merely looks blank: IDS_IDLE_MESSAGE is found
    // and gives a single space, while an offset without a row in a run ends up here, unless
    // another identifier has that number.
    return nullptr;
}

// Each call searches the table and builds a new string, so the caller owns the result and may
// change it freely, as FormatResString does. An empty result means that there is no such number,
// or that the bytes were not valid UTF-8, since the conversion then gives an empty string too.
wxString ResString(int id)
{
    // Kept in a variable so that one search serves both the test and the conversion.
    const char* text = FindResString(id);
    // The test comes first, so that only a text from the table is ever converted. The encoding is
    // named outright because a wxString built from the bare pointer would be read by the current
    // locale. For "&Save as Text…" the 16 stored bytes become 14 characters in any locale, as the
    // … takes three bytes.
    return text ? wxString::FromUTF8(text) : wxString();
}

// Takes the part of a prompt before its first newline. The number is not checked to be a
// command's: any string number works, and an unknown one gives an empty text.
wxString PromptStatusText(int commandId)
{
    // BeforeFirst returns the whole string when there is no newline. So ID_FILE_NEW gives "Set
    // Default Configuration", and ID_FILE_MRU_FILE1, which has no tooltip part, gives all of "Open
    // this document". Spaces are kept: the text of ID_MONITOR_BUTTON ends in one.
    return ResString(commandId).BeforeFirst('\n');
}

// The counterpart of PromptStatusText: it searches the table again and splits at the same newline,
// which itself appears in neither part.
wxString PromptTooltip(int commandId)
{
    // AfterFirst returns an empty string when there is no newline, so a prompt of one part has a
    // status text but no tooltip: ID_FILE_NEW gives "Default Configuration", ID_FILE_MRU_FILE1
    // gives nothing. With more than one newline, all that follows the first would land in the
    // tooltip, so a prompt should hold just one.
    return ResString(commandId).AfterFirst('\n');
}

// Fills the markers by plain text replacement, not by printf rules, so the arguments are strings
// and numbers must be turned into text by the caller. The markers may stand in any order in the
// text, which leaves the wording free to change without touching the calls.
wxString FormatResString(int id, const wxString& arg1, const wxString& arg2)
{
    // Works on a copy of its own, so the table's text keeps its markers for the next call. For an
    // unknown number the copy is empty, the replacements find nothing, and the arguments are
    // dropped without notice.
    wxString text = ResString(id);
    // Replace changes every occurrence by default, which some texts rely on: IDS_PORTS_MAP_TAKEN
    // names %1 twice, so with "5" it reads "COM 5 is mapped to ..." and then "Map COM 5 to the
    // chosen port instead?".
    text.Replace("%1", arg1);
    // A call with one argument gets the empty default of arg2, so a %2 in the text would vanish
    // instead of showing up. For a text without %2 this does nothing.
    text.Replace("%2", arg2);
    // Higher markers are still in the result: IDS_CLI_SUMMARY comes back with its %3 and %4 in
    // place, and the caller has to replace them itself. With "3" and "/dev/ttyUSB0", IDS_PORT_GONE
    // is complete here: "The adapter of COM 3 was unplugged (/dev/ttyUSB0)."
    return text;
}
