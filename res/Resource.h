// Numeric identifiers of the program's resources: strings, menus, templates,
// controls, commands, pictures and the warning sound. The tables in this
// folder and the code that finds controls use these numbers and nothing else.
#pragma once

#include <wx/defs.h>

// Template 100: menu, accelerators, toolbar, icon and the template string.
constexpr int IDR_MAINFRAME = 100;

// Pictures and sounds.
constexpr int IDR_WAVE_WARNING = 102;
constexpr int IDB_LAMP_RED = 103;
constexpr int IDB_TARNWELL = 104;
constexpr int IDB_LAMP_DARKGREEN = 106;
constexpr int IDB_LAMP_BRIGHTGREEN = 107;
constexpr int IDB_LAMP_YELLOW = 108;

// Dialog templates.
constexpr int IDD_PLV_PAGE = 106;
constexpr int IDD_ABOUTBOX = 112;
constexpr int IDD_DEVICE_ID = 118;
constexpr int IDD_TARNWELL = 120;
constexpr int IDD_ALARMS_PAGE = 121;
constexpr int IDD_HART_PAGE = 124;
constexpr int IDD_MODBUS_PAGE = 126;
constexpr int IDD_QVXCONFIGURATION_FORM = 128;
constexpr int IDD_COM_PORT = 204;
constexpr int IDD_PLV_INFORMATION = 208;
constexpr int IDD_SERIAL_PORTS = 300;

// Standard buttons of a template.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;

// Controls of the form (template 128).
constexpr int IDC_PROGRAM_STATUS = 1244;
constexpr int IDC_DEVICE_INFO = 1245;
constexpr int IDC_TAG = 1246;
constexpr int IDC_DEVICE_STATUS = 1247;
constexpr int IDC_PLV1_STATUS = 1248;
constexpr int IDC_PROGRESS = 1249;
constexpr int IDC_COMM_STATUS = 1250;
constexpr int IDC_LAMP_RED = 1251;
constexpr int IDC_LAMP_DARKGREEN = 1252;
constexpr int IDC_LAMP_BRIGHTGREEN = 1253;
constexpr int IDC_LAMP_YELLOW = 1254;
constexpr int IDC_SHEET_PLACEHOLDER = 1255;
constexpr int IDC_PLV2_STATUS = 1256;

// Controls of the HART page (template 124).
constexpr int IDC_RETRIES_LABEL = 1176;
constexpr int IDC_RETRIES = 1177;
constexpr int IDC_PLV1_ENABLED = 1181;
constexpr int IDC_PLV2_ENABLED = 1183;
constexpr int IDC_PLV_TAB_AREA = 1300;

// Controls of the Alarms page (template 121): alarm 1 (PLV 1) and alarm 2
// (PLV 2). The five condition boxes of an alarm are consecutive, in the
// order Broken Wire, Hardware Error, Bad Configuration, Input Saturated,
// Input Out of Table Range.
constexpr int IDC_ALARM1_GROUP = 1087;
constexpr int IDC_ALARM1_DELAY_GROUP = 1091;
constexpr int IDC_ALARM1_DELAY_LABEL = 1092;
constexpr int IDC_ALARM1_DELAY = 1093;
constexpr int IDC_ALARM1_FAIL_SAFE = 1094;
constexpr int IDC_ALARM2_GROUP = 1095;
constexpr int IDC_ALARM2_DELAY_GROUP = 1099;
constexpr int IDC_ALARM2_DELAY_LABEL = 1100;
constexpr int IDC_ALARM2_DELAY = 1101;
constexpr int IDC_ALARM2_FAIL_SAFE = 1102;
constexpr int IDC_ALARM1_CONDITION = 1258;   // 1258-1262
constexpr int IDC_ALARM2_CONDITION = 1263;   // 1263-1267
constexpr int IDC_ALARM1_NO_HART = 1268;
constexpr int IDC_ALARM2_NO_HART = 1269;

// Controls of the MODBUS page (template 126).
constexpr int IDC_MODBUS_ADDRESS = 1206;
constexpr int IDC_MODBUS_ADDRESS_SPIN = 1207;
constexpr int IDC_BAUD_RATE = 1208;
constexpr int IDC_PARITY = 1209;
constexpr int IDC_WORD_ORDER_STANDARD = 1210;
constexpr int IDC_WORD_ORDER_SWAPPED = 1211;
constexpr int IDC_FAIL_HOLD_LAST = 1212;
constexpr int IDC_FAIL_PRESET = 1213;
constexpr int IDC_FAIL_NAN = 1214;
constexpr int IDC_PRESET_VALUE = 1215;

// Controls of the PLV channel pages (template 106): field and label of
// channel k are 1275 + k and 1294 + k.
constexpr int IDC_CHANNEL_FIELD = 1275;      // 1275-1290
constexpr int IDC_PLV_DISABLED = 1293;
constexpr int IDC_CHANNEL_LABEL = 1294;      // 1294-1309
constexpr int PLV_CHANNELS = 16;

// Controls of the device identity dialog (template 118).
constexpr int IDC_ID_DEVICE_ID = 1073;
constexpr int IDC_ID_HW_MAJOR = 1074;
constexpr int IDC_ID_HW_MINOR = 1075;
constexpr int IDC_ID_TAG = 1076;
constexpr int IDC_ID_MODEL = 1077;

// Controls of the COM port dialog (template 204).
constexpr int IDC_COM_PORT_EDIT = 1269;
constexpr int IDC_COM_PORT_SPIN = 1270;

// Controls of the Serial Ports dialog (template 300).
constexpr int IDC_PORTS_LIST = 1400;
constexpr int IDC_PORTS_COM_EDIT = 1401;
constexpr int IDC_PORTS_COM_SPIN = 1402;
constexpr int IDC_PORTS_MAP = 1403;
constexpr int IDC_PORTS_UNMAP = 1404;
constexpr int IDC_PORTS_FOLDER = 1405;

// Controls of the PLV Information dialog (template 208).
constexpr int IDC_PLV1_INFO = 1310;
constexpr int IDC_PLV2_INFO = 1311;

// Commands. wx takes window and menu identifiers below 32767 only, so the
// framework's commands (57600 and up) use wx's own standard identifiers,
// which its document manager and frame already handle, and the program's
// commands 40001-40017 are numbered 20001-20017. The designed number stands
// beside each.
constexpr int ID_FILE_NEW = wxID_NEW;                 // 57600
constexpr int ID_FILE_OPEN = wxID_OPEN;               // 57601
constexpr int ID_FILE_SAVE = wxID_SAVE;               // 57603
constexpr int ID_FILE_SAVE_AS = wxID_SAVEAS;          // 57604
constexpr int ID_FILE_PRINT_SETUP = wxID_PRINT_SETUP; // 57606
constexpr int ID_FILE_PRINT = wxID_PRINT;             // 57607
constexpr int ID_FILE_PRINT_PREVIEW = wxID_PREVIEW;   // 57609
constexpr int ID_FILE_MRU_FILE1 = wxID_FILE1;         // 57616
constexpr int ID_EDIT_COPY = wxID_COPY;               // 57634
constexpr int ID_EDIT_CUT = wxID_CUT;                 // 57635
constexpr int ID_EDIT_PASTE = wxID_PASTE;             // 57637
constexpr int ID_EDIT_UNDO = wxID_UNDO;               // 57643
constexpr int ID_APP_ABOUT = wxID_ABOUT;              // 57664
constexpr int ID_APP_EXIT = wxID_EXIT;                // 57665
constexpr int ID_NEXT_PANE = 17680;                   // 57680
constexpr int ID_PREV_PANE = 17681;                   // 57681
constexpr int ID_VIEW_TOOLBAR = 19392;                // 59392
constexpr int ID_VIEW_STATUS_BAR = 19393;             // 59393

constexpr int ID_UPLOAD_BUTTON = 20001;
constexpr int ID_DOWNLOAD_BUTTON = 20002;
constexpr int ID_MONITOR_BUTTON = 20003;
constexpr int ID_STOP_BUTTON = 20004;
constexpr int ID_TRANSFER_DOWNLOAD = 20005;
constexpr int ID_TRANSFER_SET_IDENTITY = 20006;
constexpr int ID_TRANSFER_UPLOAD = 20007;
constexpr int ID_COMM_COM1 = 20008;
constexpr int ID_COMM_COM2 = 20009;
constexpr int ID_COMM_COM3 = 20010;
constexpr int ID_COMM_COM4 = 20011;
constexpr int ID_MONITORING_MONITOR = 20012;
constexpr int ID_MONITORING_STOP = 20013;
constexpr int ID_HELP_MANUAL = 20014;
constexpr int ID_HELP_TARNWELL = 20015;
constexpr int ID_COMM_COMX = 20016;
constexpr int ID_VIEW_PLV_INFORMATION = 20017;
// Commands the design does not have.
constexpr int ID_COMM_SERIAL_PORTS = 20120;
constexpr int ID_TRANSFER_COMPARE = 20140;
constexpr int ID_MONITORING_LOG_CSV = 20141;

// Strings of the string table. Command prompts are stored under their
// command's identifier.
constexpr int IDS_TEMPLATE = 100;               // the template string, IDR_MAINFRAME
constexpr int IDS_BUSY_EXIT = 129;
constexpr int IDS_DEVICE_INFO = 130;
constexpr int IDS_RETRIES_RANGE = 131;
constexpr int IDS_ADDRESS_RANGE = 132;
constexpr int IDS_DELAY_RANGE = 138;
constexpr int IDS_CFG_EXTENSION = 141;
constexpr int IDS_CFG_PATTERN = 142;
constexpr int IDS_CFG_FILTER = 143;
constexpr int IDS_ALREADY_RUNNING = 148;
constexpr int IDS_COMM_BAD = 158;
constexpr int IDS_COMM_IDLE = 159;
constexpr int IDS_COMM_OK = 160;
constexpr int IDS_ERR_CALIBRATION_LOST = 161;
constexpr int IDS_ERR_CONFIGURATION_BAD = 162;
constexpr int IDS_ERR_CONFIGURATION_LOST = 163;
constexpr int IDS_ERR_DIVISION_BY_ZERO = 165;
constexpr int IDS_ERR_EEPROM_BLANK = 166;
constexpr int IDS_ERR_EEPROM_FAIL = 167;
constexpr int IDS_ERR_HARDWARE_FAIL = 168;
constexpr int IDS_NO_HART_COMMUNICATIONS = 169;
constexpr int IDS_QVX_OK = 170;
constexpr int IDS_ERR_VALUE_OUT_OF_RANGE = 171;
constexpr int IDS_DOWNLOAD_FAILED = 172;
constexpr int IDS_DOWNLOADING = 173;
constexpr int IDS_IDLE = 175;
constexpr int IDS_MONITORING = 176;
constexpr int IDS_SETTING_IDENTITY = 181;
constexpr int IDS_UPLOAD_FAILED = 182;
constexpr int IDS_UPLOADING = 183;
constexpr int IDS_BIT0_SET = 188;
constexpr int IDS_BROKEN_WIRE = 189;
constexpr int IDS_HARDWARE_ERROR = 190;
constexpr int IDS_BAD_CONFIGURATION = 191;
constexpr int IDS_INPUT_SATURATED = 192;
constexpr int IDS_INPUT_OUT_OF_TABLE_RANGE = 193;
constexpr int IDS_BIT6_SET = 194;
constexpr int IDS_NO_HART = 195;
constexpr int IDS_REPORT_HEADING_FONT = 204;
constexpr int IDS_REPORT_TITLE_FONT = 205;
constexpr int IDS_REPORT_TEXT_FONT = 206;
constexpr int IDS_REPORT_TITLE = 207;
constexpr int IDS_DATE_FORMAT = 209;
constexpr int IDS_DATE_TIME_FORMAT = 210;
constexpr int IDS_BAUD_300 = 236;               // 236-242: "300" ... "19200"
constexpr int IDS_PARITY_NONE = 244;            // 244-246: None, Odd, Even
constexpr int IDS_WORD_ORDER_SWAPPED = 248;     // 248-249: Swapped MSW, Standard LSW
constexpr int IDS_FAIL_HOLD = 251;              // 251-253: Hold Last Value, Preset to Value, Set to NaN
constexpr int IDS_PLV1_OK = 255;
constexpr int IDS_PLV2_OK = 256;
constexpr int IDS_MANUAL_FAILED = 257;
constexpr int IDS_MANUAL_NO_PDF_VIEWER = 840;  // after 257 when no program opens PDF files
constexpr int IDS_IDLE_TO_LOAD = 258;
constexpr int IDS_CONFIRM_NEW = 259;
constexpr int IDS_IDLE_TO_SAVE = 260;
constexpr int IDS_CONFIRM_OPEN = 261;
constexpr int IDS_PLV1 = 262;
constexpr int IDS_PLV2 = 263;
constexpr int IDS_PLV1_DISABLED = 264;
constexpr int IDS_PLV2_DISABLED = 265;
constexpr int IDS_NO_PLV_COMMUNICATION = 271;
constexpr int IDS_PLV_DISABLED = 273;
// Texts of the operation engine.
constexpr int IDS_UPLOAD_FAILURE = 400;
constexpr int IDS_DOWNLOAD_FAILURE = 401;
constexpr int IDS_IDENTITY_FAILURE = 402;
constexpr int IDS_NOT_A_QVX = 403;
constexpr int IDS_BUSY_UPLOAD = 404;
constexpr int IDS_BUSY_DOWNLOAD = 405;
constexpr int IDS_BUSY_MONITOR = 406;
constexpr int IDS_BUSY_IDENTITY = 407;
constexpr int IDS_CONFIRM_UPLOAD = 408;
constexpr int IDS_CONFIRM_DOWNLOAD = 409;
constexpr int IDS_DOWNLOAD_STOPPED = 700;
constexpr int IDS_IDENTITY_STOPPED = 701;
constexpr int IDS_ALARM_DELAY_RESET = 280;
constexpr int IDS_ADDRESS_RESET = 281;
// The serial ports: the status bar's notice and the Serial Ports dialog.
constexpr int IDS_PORT_GONE = 720;
constexpr int IDS_PORT_BACK = 721;
constexpr int IDS_PORTS_COLUMN_PORT = 722;
constexpr int IDS_PORTS_COLUMN_DESCRIPTION = 723;
constexpr int IDS_PORTS_COLUMN_BY_ID = 724;
constexpr int IDS_PORTS_COLUMN_COM = 725;
constexpr int IDS_PORTS_COLUMN_ACCESS = 726;
constexpr int IDS_PORTS_ACCESS_YES = 727;
constexpr int IDS_PORTS_ACCESS_NO = 728;
constexpr int IDS_PORTS_FOLDER = 729;
constexpr int IDS_PORTS_MAP_FAILED = 730;
constexpr int IDS_PORTS_UNMAP_FAILED = 731;
constexpr int IDS_PORTS_MAP_STALE = 732;
constexpr int IDS_PORTS_NO_FOLDER = 733;        // why a mapping fails with no home folder
constexpr int IDS_PORTS_FOLDER_NONE = 734;      // the folder's name then
constexpr int IDS_APP_NAME = 57344;             // caption of every box, settings key
constexpr int IDS_IDLE_MESSAGE = 57345;         // status bar text while idle
constexpr int IDS_PREVIEW_TWO_PAGE = 61460;     // the preview's page count toggle
constexpr int IDS_PREVIEW_ONE_PAGE = 61461;
constexpr int IDS_PREVIEW_FAILED = 61462;
constexpr int IDS_PRINT_FAILED = 61463;
constexpr int IDS_PDF_FAILED = 61464;

// Texts of the command line (--help, --version, a wrong command line).
constexpr int IDS_CMDLINE_USAGE = 880;          // the usage lines
constexpr int IDS_CMDLINE_HELP = 881;           // what --help adds below them
constexpr int IDS_CMDLINE_TRY = 882;            // after a wrong command line
constexpr int IDS_CMDLINE_EXTRA = 883;          // a word too many
constexpr int IDS_CMDLINE_SUMMARY = 884;        // one line on what the program is
constexpr int IDS_CMDLINE_NO_FILE = 885;        // a print or PDF switch without its file

// Batch runs, the single-copy lock and the settings file.
constexpr int IDS_LOCK_FAILED = 860;
constexpr int IDS_NOT_A_FILE = 861;
constexpr int IDS_OUTPUT_IS_INPUT = 862;
constexpr int IDS_PDF_WRITE_FAILED = 863;
constexpr int IDS_UNKNOWN_FORMAT = 864;
constexpr int IDS_SETTINGS_UNREADABLE = 865;

// Indicator panes of the status bar.
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;

// Texts of the framework's document and file dialog flow.
constexpr int IDS_OPEN_FILE_TITLE = 61440;
constexpr int IDS_SAVE_FILE_TITLE = 61441;
constexpr int IDS_ASK_TO_SAVE = 61442;
constexpr int IDS_ASK_TO_CREATE = 61443;
constexpr int IDS_ASK_TO_REPLACE = 61444;

// Texts of the data exchange checks.
constexpr int IDS_PARSE_INT = 61704;
constexpr int IDS_PARSE_REAL = 61705;
constexpr int IDS_PARSE_INT_RANGE = 61706;
constexpr int IDS_PARSE_BYTE = 61707;
constexpr int IDS_PARSE_STRING_SIZE = 61708;
constexpr int IDS_PARSE_UINT = 61709;

// The command line's texts, its progress line's step words, and the window's
// comparison with the device and monitoring log.
constexpr int IDS_CLI_USAGE = 760;
constexpr int IDS_CLI_SHORT_USAGE = 761;
constexpr int IDS_CLI_NOT_AS_PAGES = 762;
constexpr int IDS_CLI_BAUD_RESET = 763;
constexpr int IDS_CLI_CHANNEL_OK = 764;
constexpr int IDS_CLI_PORT_HEADER = 765;
constexpr int IDS_CLI_DOWNLOAD_REFUSED = 766;
constexpr int IDS_CLI_NEEDS_YES = 767;
constexpr int IDS_CLI_DIFFERENCE = 768;
constexpr int IDS_CLI_WRITTEN = 769;
constexpr int IDS_CLI_TAG = 770;
constexpr int IDS_CLI_STEP_FIRST = 771;   // 771-793: the step words, by StepCode
constexpr int IDS_COMPARE_EQUAL = 794;
constexpr int IDS_COMPARE_DIFFER = 796;
constexpr int IDS_LOG_CSV_FILTER = 797;
constexpr int IDS_LOG_CSV_FAILED = 798;
constexpr int IDS_COMPARE_FAILED = 799;
constexpr int IDS_COMPARING = 940;   // the program status while Compare with Device reads
constexpr int IDS_PORTS_MAP_TAKEN = 941;  // Serial Ports: Map with a number another port has

// The command line's bench of ports: where a transfer failed and why, the
// end of a stopped download, the summary and progress of several ports.
constexpr int IDS_CLI_FAILED_AT = 900;
constexpr int IDS_CLI_WHY_NO_REPLY = 901;
constexpr int IDS_CLI_WHY_CHECKSUM = 902;
constexpr int IDS_CLI_WHY_PARTIAL = 903;
constexpr int IDS_CLI_WHY_SHORT = 904;
constexpr int IDS_CLI_WHY_LONG = 905;
constexpr int IDS_CLI_WHY_DEVICE_ERROR = 906;
constexpr int IDS_CLI_WHY_LINK_ERROR = 907;
constexpr int IDS_CLI_SUMMARY = 908;
constexpr int IDS_CLI_DOWNLOAD_NOT_BEGUN = 909;
constexpr int IDS_CLI_PORTS_PROGRESS = 910;
constexpr int IDS_CLI_INCOMPLETE = 911;
constexpr int IDS_CLI_NEXT_CYCLE = 912;
constexpr int IDS_CLI_FAILED_AT_POINT = 913;
constexpr int IDS_CLI_NOT_BEGUN = 914;
constexpr int IDS_COMPARE_COLUMNS = 841;  // 841-843: Field, Record, Device

// The comparison dialog.
constexpr int IDD_COMPARE_DEVICE = 310;
constexpr int IDC_COMPARE_LIST = 1450;
constexpr int IDC_COMPARE_SUMMARY = 1451;

// The communication trace and trends windows: commands, strings, controls.
constexpr int ID_VIEW_COMMUNICATION_TRACE = 20160;
constexpr int ID_MONITORING_TRENDS = 20161;
constexpr int IDS_TRACE_TITLE = 800;
constexpr int IDS_TRACE_PAUSE = 801;
constexpr int IDS_TRACE_RESUME = 802;
constexpr int IDS_TRACE_CLEAR = 803;
constexpr int IDS_TRACE_SAVE = 804;
constexpr int IDS_TRACE_COLUMNS = 805;          // 805-809: Time, Port, Direction, Bytes, Result
constexpr int IDS_TRACE_COUNT = 810;
constexpr int IDS_TRACE_COUNT_LOST = 811;
constexpr int IDS_TRACE_PAUSED = 812;
constexpr int IDS_TRACE_UNAVAILABLE = 813;
constexpr int IDS_TRACE_SAVE_FAILED = 814;
constexpr int IDS_TRACE_FILTER = 815;
constexpr int IDS_TRACE_SAVE_TITLE = 816;
constexpr int IDS_TRACE_FILE_PROBLEM = 817;     // status bar: the VESK_TRACE file failed
constexpr int IDS_TRENDS_TITLE = 820;
constexpr int IDS_TRENDS_SPANS = 821;           // 821-823: the last 1, 10, 60 minutes
constexpr int IDS_TRENDS_AUTOSCALE = 824;
constexpr int IDS_TRENDS_CHANNEL = 825;
constexpr int IDS_TRENDS_WAITING = 826;
constexpr int IDS_TRENDS_SHOWING = 827;
constexpr int IDS_TRENDS_ALL = 828;
constexpr int IDS_TRENDS_NONE = 829;
constexpr int IDC_TRACE_LIST = 1500;
constexpr int IDC_TRACE_PAUSE = 1501;
constexpr int IDC_TRACE_CLEAR = 1502;
constexpr int IDC_TRACE_SAVE = 1503;
constexpr int IDC_TRACE_COUNT = 1504;
constexpr int IDC_TRENDS_CHART = 1510;
constexpr int IDC_TRENDS_SPAN = 1511;
constexpr int IDC_TRENDS_AUTOSCALE = 1512;
constexpr int IDC_TRENDS_LEGEND = 1513;
constexpr int IDC_TRENDS_STATE = 1514;
constexpr int IDC_TRENDS_ALL = 1515;
constexpr int IDC_TRENDS_NONE = 1516;

// A serial device server's address as a COM number: the Serial Ports
// dialog's button and the small dialog it opens.
constexpr int IDC_PORTS_ADD_NETWORK = 1406;
constexpr int IDD_NETWORK_PORT = 312;
constexpr int IDC_NETWORK_ADDRESS = 1520;
constexpr int IDC_NETWORK_COM_EDIT = 1521;
constexpr int IDC_NETWORK_COM_SPIN = 1522;
constexpr int IDS_NETWORK_ADDRESS_INVALID = 890;

// The history of operations: its File menu command, the History window and
// its Compare, and the messages of the history's database.
constexpr int ID_FILE_HISTORY = 20170;
constexpr int IDS_HISTORY_INCOMPLETE = 2100;
constexpr int IDS_HISTORY_KEPT = 2101;
constexpr int IDS_HISTORY_UNAVAILABLE = 2102;
constexpr int IDS_HISTORY_NO_HOME = 2103;
constexpr int IDS_HISTORY_WRITE_FAILED = 2104;
constexpr int IDS_HISTORY_ACCEPTED = 2105;
constexpr int IDS_HISTORY_TITLE = 2106;
constexpr int IDS_HISTORY_DEVICE_COLUMNS = 2107;   // 2107-2109: Tag, Device ID, Last seen
constexpr int IDS_HISTORY_COLUMNS = 2110;          // 2110-2114: Time, Operation, Outcome, User, Port
constexpr int IDS_HISTORY_OPERATIONS = 2115;       // 2115-2120: the operations in words, by HistoryOperation
constexpr int IDS_HISTORY_OUTCOMES = 2121;         // 2121-2125: the outcomes in words, by HistoryOutcome
constexpr int IDS_HISTORY_OPEN = 2126;
constexpr int IDS_HISTORY_COMPARE = 2127;
constexpr int IDS_HISTORY_EXPORT = 2128;
constexpr int IDS_HISTORY_RECORD = 2129;
constexpr int IDS_HISTORY_KEEP = 2130;
constexpr int IDS_HISTORY_KEEP_DAYS = 2131;
constexpr int IDS_HISTORY_NO_CONFIG = 2132;
constexpr int IDS_HISTORY_PICK_TWO = 2133;
constexpr int IDS_HISTORY_EXPORT_FILTER = 2134;
constexpr int IDS_HISTORY_EXPORT_FAILED = 2135;
constexpr int IDS_HISTORY_COMPARE_TITLE = 2136;
constexpr int IDS_HISTORY_COMPARE_COLUMNS = 2137;  // 2137-2139: Field, first, second
constexpr int IDS_HISTORY_THE_PAGES = 2140;
constexpr int IDS_HISTORY_COMPARE_SUMMARY = 2141;
constexpr int IDS_HISTORY_EMPTY = 2142;
constexpr int IDS_HISTORY_OFF = 2143;
constexpr int IDS_HISTORY_ENTRY_NAME = 2144;
constexpr int IDS_HISTORY_STATE = 2145;
constexpr int IDS_HISTORY_COMPARE_EQUAL = 2146;
constexpr int IDS_HISTORY_UNIDENTIFIED = 2147;
constexpr int IDC_HISTORY_DEVICES = 1560;
constexpr int IDC_HISTORY_ENTRIES = 1561;
constexpr int IDC_HISTORY_OPEN = 1562;
constexpr int IDC_HISTORY_COMPARE = 1563;
constexpr int IDC_HISTORY_EXPORT = 1564;
constexpr int IDC_HISTORY_RECORD = 1565;
constexpr int IDC_HISTORY_KEEP_DAYS = 1566;
constexpr int IDC_HISTORY_STATE = 1567;
constexpr int IDC_HISTORY_COMPARE_LIST = 1568;
