/*
 * Fills one KitResources with the program's strings, lookup functions, file names and toolbar
 * sizes and hands it over in a single call. Pictures and sounds are passed as names, and kit.file
 * is the function that turns a name into bytes. The tables have static storage, so they last as
 * long as the program.
 */
#include "ui/ProgramResources.h"

#include "res/EmbeddedFiles.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "res/Templates.h"
#include "ui/kit/KitResources.h"

namespace {

// Each row holds a resource id, a file name and the name of the double-size picture. A name that
// matches no embedded file gets no bytes from kit.file.
constexpr KitPicture kPictures[] = {
    {IDB_LAMP_RED, "lamp_red.png", "lamp_red@2x.png"},
    {IDB_TARNWELL, "tarnwell.png", "tarnwell@2x.png"},
    {IDB_LAMP_DARKGREEN, "lamp_darkgreen.png", "lamp_darkgreen@2x.png"},
    {IDB_LAMP_BRIGHTGREEN, "lamp_brightgreen.png", "lamp_brightgreen@2x.png"},
    {IDB_LAMP_YELLOW, "lamp_yellow.png", "lamp_yellow@2x.png"},
    {IDR_MAINFRAME, "qvx.png", "qvx64.png"},
};

constexpr KitPicture kWaves[] = {
    {IDR_WAVE_WARNING, "warning.wav", nullptr},
};

// The same set the desktop's icon theme gets, so the window manager never
// has to scale one.
constexpr const char* kIconFiles[] = {"qvx16.png", "qvx.png", "qvx48.png", "qvx64.png", "qvx128.png", "qvx256.png"};

}  // namespace

void UseProgramResources()
{
    KitResources kit;
    kit.appName = ResString(IDS_APP_NAME);
    kit.version = QVX_VERSION;
    kit.parseInt = ResString(IDS_PARSE_INT);
    kit.parseUInt = ResString(IDS_PARSE_UINT);
    kit.parseByte = ResString(IDS_PARSE_BYTE);
    kit.parseReal = ResString(IDS_PARSE_REAL);
    kit.parseIntRange = ResString(IDS_PARSE_INT_RANGE);
    kit.parseStringSize = ResString(IDS_PARSE_STRING_SIZE);
    kit.fileFilter = ResString(IDS_CFG_FILTER);
    kit.fileExtension = ResString(IDS_CFG_EXTENSION);
    kit.openTitle = ResString(IDS_OPEN_FILE_TITLE);
    kit.saveTitle = ResString(IDS_SAVE_FILE_TITLE);
    kit.askToReplace = ResString(IDS_ASK_TO_REPLACE);
    kit.askToCreate = ResString(IDS_ASK_TO_CREATE);
    kit.usage = ResString(IDS_CMDLINE_USAGE);
    kit.summary = ResString(IDS_CMDLINE_SUMMARY);
    kit.help = ResString(IDS_CMDLINE_HELP);
    kit.tryHelp = ResString(IDS_CMDLINE_TRY);
    kit.extraWord = ResString(IDS_CMDLINE_EXTRA);
    kit.noFile = ResString(IDS_CMDLINE_NO_FILE);
    // From here the kit gets functions instead of finished texts, so an id is looked up when it is
    // asked for. They capture nothing and stay valid after this function returns.
    kit.text = [](int id) { return ResString(id); };
    kit.dialogTemplate = [](int id) { return FindDialogTemplate(id); };
    kit.file = [](const char* name) -> std::span<const unsigned char> {
        const EmbeddedFile* embedded = FindEmbeddedFile(name);
        // An unknown name gives an empty span, so a caller has to look at the size before the
        // data.
        if (!embedded)
            return {};
        return {embedded->data, embedded->size};
    };
    kit.pictures = kPictures;
    kit.waves = kWaves;
    kit.iconFiles = kIconFiles;
    kit.toolbar = "toolbar.png";
    kit.toolbar2x = "toolbar@2x.png";
    kit.toolbarLarge = "toolbar24.png";
    kit.toolbarLarge2x = "toolbar24@2x.png";
    kit.toolbarCell = wxSize(TOOLBAR_IMAGE_WIDTH, TOOLBAR_IMAGE_HEIGHT);
    kit.toolbarLargeCell = wxSize(TOOLBAR_LARGE_IMAGE_WIDTH, TOOLBAR_LARGE_IMAGE_HEIGHT);
    // This id needs a row in kWaves, which gives it its file.
    kit.warningWave = IDR_WAVE_WARNING;
    SetKitResources(std::move(kit));
}
