#include "config/CQVXConfigurationRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "config/Archive.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceFile.h"

namespace {

constexpr std::size_t kArchiveBufferSize = 4096;
constexpr char kFailedToOpen[] = "Failed to open document.";
constexpr char kFailedToSave[] = "Failed to save document.";
constexpr char kUnexpectedFormat[] = "Unexpected file format.";

// Length of the old layout, where every one-byte field takes a word.
constexpr std::uint64_t kWordLayoutLength = 48;

CQVXConfigurationRecord::Clock& ClockSlot()
{
    static CQVXConfigurationRecord::Clock clock;
    return clock;
}

std::tm LocalNow()
{
    if (const auto& clock = ClockSlot())
        return clock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

bool ParentFolderExists(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty())
        parent = ".";
    return std::filesystem::is_directory(parent, ec);
}

// The framework's text for a failed file operation, %1 replaced by the file.
std::string FileErrorText(int err, const std::string& path, const std::string& name,
                          const char* fallback)
{
    const char* text = fallback;
    switch (err) {
    case ENOENT:
        text = ParentFolderExists(path) ? "%1 was not found." : "%1 contains an incorrect path.";
        break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        text = "%1 contains an incorrect path.";
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        text = "Access to %1 was denied.";
        break;
    case EMFILE:
    case ENFILE:
        text = "%1 could not be opened because there are too many open files.";
        break;
    case ENOSPC:
    case EDQUOT:
        text = "Disk full while accessing %1.";
        break;
    case EIO:
        text = "A hardware I/O error was reported while accessing %1.";
        break;
    case EBUSY:
    case ETXTBSY:
        text = "A sharing violation occurred while accessing %1.";
        break;
    default:
        break;
    }
    std::string message = text;
    if (const auto at = message.find("%1"); at != std::string::npos)
        message.replace(at, 2, name);
    return message;
}

void ReportError(const std::string& message)
{
    ShowMessageBox(message, QVX_APP_NAME, MB_OK | MB_ICONEXCLAMATION);
}

// The text for a failed save: what is at fault with the file or its folder
// in words where the framework's texts would hide it (a FIFO, a folder, a
// link that loops, a folder that may not be written), else the framework's
// text, and the system's reason below the plain "Failed to save document.".
std::string SaveErrorText(int err, const std::string& name)
{
    switch (err) {
    case EISDIR:
    case ENOTSUP:
    case ENXIO:
    case ELOOP:
        return WriteFailureText(name, err) + ".";
    case EACCES:
    case EPERM:
    case EROFS:
        // The folder named, when it is the one that may not be written.
        if (const std::string why = WriteFailureReason(name, err); why != std::strerror(err))
            return name + ": " + why + ".";
        break;
    default:
        break;
    }
    const std::string text = FileErrorText(err, name, name, kFailedToSave);
    if (text == kFailedToSave && err > 0)
        return text + "\n" + WriteFailureText(name, err) + ".";
    return text;
}

}  // namespace

CQVXConfigurationRecord::CQVXConfigurationRecord()
{
    // Every field starts at zero through its initializer; the defaults go on top.
    SetDefaults();
}

CQVXConfigurationRecord::Clock CQVXConfigurationRecord::SetClock(Clock clock)
{
    return std::exchange(ClockSlot(), std::move(clock));
}

std::tm CQVXConfigurationRecord::Today()
{
    return LocalNow();
}

void CQVXConfigurationRecord::SetDefaults()
{
    m_nHartRetries = 3;
    m_bPLV1Disabled = 0;
    m_bPLV2Disabled = 0;
    m_nAlarm1Mode = ALARM_FAIL_SAFE;
    m_nAlarm1Delay = 0;
    m_nAlarm1Conditions = ALARM_COND_NO_HART;
    m_nAlarm2Mode = ALARM_FAIL_SAFE;
    m_nAlarm2Delay = 0;
    m_nAlarm2Conditions = ALARM_COND_NO_HART;
    m_nModbusAddress = 1;
    m_nBaudRate = 5;  // 9600
    m_nParity = 0;
    m_nWordOrder = 1;
    m_nFailResponse = 0;
    m_fPresetValue = 0.0f;
    m_dwDeviceId = 0;
    std::memset(m_szTag, ' ', 8);
    m_szTag[8] = 0;
    std::memset(m_szModel, 0, sizeof m_szModel);
    m_wHwRevision = 0;
    m_wSwRevision = 0;
    m_dwFwRevision = 0;

    const std::tm today = LocalNow();
    m_nProgDay = static_cast<std::uint8_t>(today.tm_mday);
    m_nProgMonth = static_cast<std::uint8_t>(today.tm_mon + 1);
    m_nProgYear = static_cast<std::uint8_t>(today.tm_year);
}

void CQVXConfigurationRecord::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nHartRetries << m_bPLV1Disabled << m_bPLV2Disabled
           << m_nAlarm1Mode << m_nAlarm1Delay << m_nAlarm1Conditions
           << m_nAlarm2Mode << m_nAlarm2Delay << m_nAlarm2Conditions
           << m_nModbusAddress << m_nBaudRate << m_nWordOrder << m_nParity
           << m_nFailResponse << m_fPresetValue;
        ar.Write(m_szTag, 8);
    } else if (ar.GetFileLength() == kWordLayoutLength) {
        ReadWordLayout(ar);
    } else {
        ReadByteLayout(ar);
    }
}

void CQVXConfigurationRecord::ReadByteLayout(CArchive& ar)
{
    // Each >> stores its field before the next read, which may throw.
    ar >> m_nHartRetries >> m_bPLV1Disabled >> m_bPLV2Disabled
       >> m_nAlarm1Mode >> m_nAlarm1Delay >> m_nAlarm1Conditions
       >> m_nAlarm2Mode >> m_nAlarm2Delay >> m_nAlarm2Conditions
       >> m_nModbusAddress >> m_nBaudRate >> m_nWordOrder >> m_nParity
       >> m_nFailResponse >> m_fPresetValue;
    for (int i = 0; i < 8; ++i)
        m_szTag[i] = static_cast<char>(ar.ReadByte());
    m_szTag[8] = 0;
}

std::array<std::uint8_t*, 14> CQVXConfigurationRecord::ByteFields()
{
    return {
        &m_nHartRetries, &m_bPLV1Disabled, &m_bPLV2Disabled,
        &m_nAlarm1Mode, &m_nAlarm1Delay, &m_nAlarm1Conditions,
        &m_nAlarm2Mode, &m_nAlarm2Delay, &m_nAlarm2Conditions,
        &m_nModbusAddress, &m_nBaudRate, &m_nWordOrder, &m_nParity,
        &m_nFailResponse,
    };
}

std::array<std::uint8_t, 14> CQVXConfigurationRecord::ByteFieldValues() const
{
    std::array<std::uint8_t, 14> values{};
    const auto fields = const_cast<CQVXConfigurationRecord*>(this)->ByteFields();
    for (size_t i = 0; i < fields.size(); ++i)
        values[i] = *fields[i];
    return values;
}

void CQVXConfigurationRecord::ReadWordLayout(CArchive& ar)
{
    // The high byte of every word is ignored.
    for (std::uint8_t* field : ByteFields())
        *field = static_cast<std::uint8_t>(ar.ReadWord());
    ar >> m_fPresetValue;
    for (int i = 0; i < 8; ++i)
        m_szTag[i] = static_cast<char>(ar.ReadWord());
    m_szTag[8] = 0;
}

bool CQVXConfigurationRecord::ReadFile(const std::string& path, const std::function<void()>& reading)
{
    const std::string& name = path;

    // Opened without waiting: a FIFO would block the open until some writer
    // came. Only a plain file is read; a folder, a FIFO or a device is refused.
    std::FILE* fp = nullptr;
    int openError = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        openError = errno;
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        openError = EISDIR;
        ::close(fd);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(fp = fdopen(fd, "rb"))) {
        openError = errno;
        ::close(fd);
    }
    if (!fp) {
        // The framework's text, and below it what the file is when it is no
        // plain file, or that its links loop.
        std::string text = FileErrorText(openError, path, name, kFailedToOpen);
        if (openError == EISDIR || openError == ELOOP || openError == ENXIO)
            text += "\n" + WriteFailureText(name, openError) + ".";
        ReportError(text);
        return false;
    }

    if (reading)
        reading();
    std::string failure;
    try {
        CArchive ar(fp, CArchive::load, kArchiveBufferSize);
        // An empty file is a valid document that changes nothing.
        if (ar.GetFileLength() != 0)
            Serialize(ar);
        ar.Close();
    } catch (const CArchiveException& e) {
        if (e.m_cause == CArchiveException::fileError)
            failure = FileErrorText(e.m_osError, path, name, kFailedToOpen);
        else if (e.m_cause == CArchiveException::genericException)
            failure = kFailedToOpen;
        else
            failure = kUnexpectedFormat;
    }
    std::fclose(fp);

    if (!failure.empty()) {
        ReportError(failure);
        return false;
    }
    return true;
}

bool CQVXConfigurationRecord::WriteFile(const std::string& path)
{
    // The fields go to memory first: the archive's buffer and its errors
    // stay apart from the file's, whose errno is the one of the failing write.
    int err = ReplaceFile(path, [this](int fd) {
        char* bytes = nullptr;
        std::size_t size = 0;
        std::FILE* memory = open_memstream(&bytes, &size);
        if (!memory)
            return errno;
        int failure = 0;
        try {
            CArchive ar(memory, CArchive::store, kArchiveBufferSize);
            Serialize(ar);
            ar.Close();
        } catch (const CArchiveException& e) {
            failure = e.m_osError ? e.m_osError : -1;
        }
        if (std::fclose(memory) != 0 && failure == 0)
            failure = errno;
        if (failure == 0)
            failure = WriteAll(fd, bytes, size);
        std::free(bytes);
        return failure;
    });
    if (err != 0) {
        ReportError(SaveErrorText(err, path));
        return false;
    }
    return true;
}
