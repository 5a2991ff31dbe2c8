#include "sim/QvxSimulator.h"

#include "platform/MonotonicClock.h"
#include "sim/RequestFrames.h"

#include "platform/UserFolders.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <numbers>
#include <random>
#include <thread>

namespace qvxsim {
namespace {

// A request whose bytes stop arriving for this long is dropped.
constexpr long kInterByteTimeoutNs = 50'000'000;
// Longest single sleep of the serving thread, so Stop() is never kept waiting.
constexpr long kSleepSliceNs = 20'000'000;
// Idle poll() bound; the wake-up eventfd normally ends the wait earlier.
constexpr int kIdlePollMs = 500;
// The count byte also counts two point bytes and the checksum, so 127 - 3 = 124 bytes are left for
// data.
constexpr size_t kMaxData = 124;

// Sent as the single data byte of an ErrorReply(). Answer() tests in a fixed order: checksum,
// unknown point, access, then data, so a request with several errors reports the first of these.
constexpr uint8_t kErrInvalidData = 2;
constexpr uint8_t kErrNotAllowed = 3;
constexpr uint8_t kErrChecksum = 19;
constexpr uint8_t kErrWriteOnly = 60;
constexpr uint8_t kErrReadOnly = 61;
constexpr uint8_t kErrNoPoint = 62;

// For the integer kinds AddInt() derives the size in bytes from this; GetFloat() and SetFloat()
// accept Float points only.
enum class Kind { U8, U16, U24, Float, Bytes };
// Bit flags: kReadWrite is both bits together, so access is tested with & and not with ==.
enum Access : uint8_t { kRead = 1, kWrite = 2, kReadWrite = 3 };

// One addressable value of the device. The size its value gets when it is added is also the length
// a write must have, so whatever replaces the value has to keep that size.
struct Point {
    Kind kind = Kind::U8;
    uint8_t access = kReadWrite;
    std::vector<uint8_t> value;  // big-endian, always the point's size
    int channel = -1;            // 0..31 for the PLV channel values (drifting)
    bool pinned = false;         // channel value set explicitly: no drift
};

// The sum modulo 256. Over a whole frame, checksum included, it is 0, which is how Answer() and
// Respond() verify one.
uint8_t SumOf(const uint8_t* p, size_t n) {
    unsigned s = 0;
    for (size_t i = 0; i < n; ++i) s += p[i];
    return static_cast<uint8_t>(s);
}

// `data` holds kMaxData bytes at most: the count byte has 7 bits for it.
std::vector<uint8_t> MakeFrame(uint8_t countFlags, uint16_t point, const std::vector<uint8_t>& data) {
    // The count leaves itself out, so a frame is count + 1 bytes long. Point 0x0061 with data 00
    // 3A gives count 2 + 3 = 5, the bytes 05 00 61 00 3A sum to 0xA0, and the checksum is 0x100 -
    // 0xA0 = 0x60.
    std::vector<uint8_t> f;
    f.reserve(data.size() + 4);
    f.push_back(static_cast<uint8_t>(countFlags | ((data.size() + 3) & 0x7F)));
    f.push_back(static_cast<uint8_t>(point >> 8));
    f.push_back(static_cast<uint8_t>(point));
    f.insert(f.end(), data.begin(), data.end());
    // With a sum of 0 the result 0x100 is cut to 0 by the cast, which is still the right checksum.
    f.push_back(static_cast<uint8_t>(0x100 - SumOf(f.data(), f.size())));
    return f;
}

std::vector<uint8_t> Reply(uint16_t point, const std::vector<uint8_t>& data) { return MakeFrame(0, point, data); }

// Error replies are the one reply form with the write flag set: count byte 0x84.
std::vector<uint8_t> ErrorReply(uint16_t point, uint8_t code) { return MakeFrame(0x80, point, {code}); }

// True when `bytes` is one frame whose count byte matches its length.
bool IsWholeFrame(const std::vector<uint8_t>& bytes) {
    // The smallest count is 3: two point bytes and the checksum, without data. The checksum itself
    // is not verified here.
    return bytes.size() >= 4 && (bytes[0] & 0x7F) >= 3 && size_t(bytes[0] & 0x7F) + 1 == bytes.size();
}

// Anything too short to hold a point number gives 0.
uint16_t PointOf(const std::vector<uint8_t>& frame) {
    return frame.size() >= 3 ? static_cast<uint16_t>(frame[1] << 8 | frame[2]) : 0;
}

// Fills from the last byte backwards and drops high bits that do not fit: 123456 (0x01E240) in 3
// bytes becomes 01 E2 40. The size must not exceed 4, or the shift would reach the width of the
// value.
std::vector<uint8_t> BigEndian(uint32_t v, size_t size) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[size - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
    return out;
}

// More than four bytes would push the first ones out, so callers check the size or the kind
// beforehand.
uint32_t FromBigEndian(const std::vector<uint8_t>& b) {
    uint32_t v = 0;
    for (uint8_t x : b) v = v << 8 | x;
    return v;
}

// The bit pattern of the float, high byte first: 1.0f becomes 3F 80 00 00.
std::vector<uint8_t> FloatBytes(float f) { return BigEndian(std::bit_cast<uint32_t>(f), 4); }

// The four-byte buffer is just enough for a space, two digits and the terminator.
std::string Hex(const std::vector<uint8_t>& b) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
        s += buf;
    }
    return s;
}

const char* KindName(FaultKind k) {
    switch (k) {
    case FaultKind::None: return "none";
    case FaultKind::Silence: return "silence";
    case FaultKind::ErrorCode: return "error code";
    case FaultKind::BadChecksum: return "bad checksum";
    case FaultKind::Truncated: return "truncated";
    case FaultKind::Overlong: return "overlong";
    case FaultKind::Garbage: return "garbage";
    case FaultKind::Delay: return "delay";
    case FaultKind::WrongLength: return "wrong length";
    case FaultKind::ClosePty: return "close pty";
    }
    return "?";
}

// The pacing runs on the program's monotonic clock; clock_nanosleep below
// sleeps on the same one.
timespec Now() { return monotonic::Timespec(monotonic::NowNs()); }

// Carries into the seconds: 0.9 s plus 200'000'000 ns gives 1 s and 100'000'000 ns. Division
// rounds towards zero, so a negative sum leaves a negative remainder, and the last step borrows a
// second to bring tv_nsec back into range.
timespec AddNs(timespec t, long long ns) {
    long long total = t.tv_nsec + ns;
    t.tv_sec += static_cast<time_t>(total / 1'000'000'000);
    t.tv_nsec = static_cast<long>(total % 1'000'000'000);
    if (t.tv_nsec < 0) {
        t.tv_nsec += 1'000'000'000;
        t.tv_sec -= 1;
    }
    return t;
}

long long DiffNs(timespec a, timespec b) {  // a - b
    return (static_cast<long long>(a.tv_sec) - b.tv_sec) * 1'000'000'000LL + (a.tv_nsec - b.tv_nsec);
}

// Without raw mode the terminal layer would echo bytes, translate line ends and act on control
// characters, which would corrupt binary frames.
void MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

// What an entry names, or "" when it is not a link.
std::string LinkText(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    return n > 0 && n < static_cast<ssize_t>(sizeof target) ? std::string(target, static_cast<size_t>(n)) : "";
}

// A simulator's entry names a pseudo-terminal; the user's own mappings name
// an adapter (a device file, its by-id name, a network address).
bool IsSimulatorEntry(const std::string& path) {
    return LinkText(path).rfind("/dev/pts/", 0) == 0;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Moves from to to unless to exists; 0 or the errno.
int MoveUnlessTaken(const std::string& from, const std::string& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

}  // namespace

struct Simulator::Impl {
    // A configured fault and how many of its limited uses are spent.
    struct FaultSlot {
        Fault fault;
        unsigned used = 0;
    };
    // What to do with one request once its reply has been worked out.
    struct Outcome {
        // Filled in even when silent or closePty is set, so those flags must be looked at before
        // sending.
        std::vector<uint8_t> reply;
        bool silent = false;
        bool closePty = false;
        unsigned delayMs = 0;
        FaultKind applied = FaultKind::None;
    };

    Options opts;
    // Mutable so that the const getters can lock it too.
    mutable std::mutex mu;
    std::map<uint16_t, Point> points;
    bool frozen = false;
    // The point whose write requests carry another frame as data; 0 means no tunnel.
    uint16_t tunnel = 0;
    // Keyed by point number, or by kAllPoints for the fault that covers points without an entry of
    // their own.
    std::map<int, FaultSlot> faults;
    // Filled only when opts.keepFrames is set; incomplete requests dropped by Serve() are recorded
    // as well.
    std::vector<std::vector<uint8_t>> received;
    std::map<uint16_t, unsigned> counts;
    std::mt19937 rng{std::random_device{}()};
    std::vector<uint8_t> fed;  // bytes given to Feed() that are not a whole frame yet

    int master = -1;
    int slave = -1;
    int wakeFd = -1;
    bool serving = false;
    std::string termPath;
    std::string entryPath;
    std::string savedPath;  // the user's entry, set aside while this simulator stands in for it
    std::thread thread;
    // Atomic because the serving thread reads it without the mutex, also in the middle of a wait.
    std::atomic<bool> stop{false};

    explicit Impl(Options o) : opts(std::move(o)) { BuildPointMap(); }

    void Add(uint16_t pt, Kind kind, uint8_t access, std::vector<uint8_t> value, int channel = -1) {
        Point p;
        p.kind = kind;
        p.access = access;
        p.value = std::move(value);
        p.channel = channel;
        points[pt] = std::move(p);
    }
    void AddInt(uint16_t pt, Kind kind, uint8_t access, uint32_t value) {
        // Anything but U8 and U16 gets three bytes, so this is meant for the integer kinds only.
        size_t size = kind == Kind::U8 ? 1 : kind == Kind::U16 ? 2 : 3;
        Add(pt, kind, access, BigEndian(value, size));
    }

    void BuildPointMap() {
        AddInt(0x0017, Kind::U8, kWrite, 0);          // config update flag
        AddInt(0x001A, Kind::U24, kRead, 0);          // device status
        AddInt(0x0061, Kind::U16, kRead, 58);         // device type
        AddInt(0x0068, Kind::U16, kRead, 0x0102);     // software revision
        AddInt(0x0069, Kind::U16, kReadWrite, 0x0201);  // hardware revision
        AddInt(0x006A, Kind::U24, kReadWrite, 123456);  // device ID
        Add(0x006B, Kind::Bytes, kReadWrite, {'Q', 'V', 'X', '-', '0', '0', '0', '1'});  // tag
        Add(0x006C, Kind::Bytes, kReadWrite, {14, 6, 124});  // programmed date
        Add(0x006D, Kind::Bytes, kWrite, std::vector<uint8_t>(24, 0));  // model number
        AddInt(0x0075, Kind::U24, kRead, 0x010203);   // software version
        // The second alarm repeats the first one's layout 0x10 higher: 0x0401, 0x0405, 0x0406 and
        // 0x0411, 0x0415, 0x0416.
        for (uint16_t base : {0x0400, 0x0410}) {      // alarm 1 and 2
            AddInt(base + 1, Kind::U8, kReadWrite, 0x80);  // mode
            AddInt(base + 5, Kind::U8, kReadWrite, 0);     // delay
            AddInt(base + 6, Kind::U8, kReadWrite, 0x80);  // conditions
        }
        AddInt(0x0503, Kind::U8, kReadWrite, 3);      // HART retries
        // PLV identities: manufacturer, device type, 24-bit ID, sw rev, hw rev << 3.
        Add(0x0515, Kind::Bytes, kRead, {0x26, 0x01, 0x00, 0xA1, 0xB2, 5, 3 << 3});
        Add(0x0516, Kind::Bytes, kRead, {0x2A, 0x15, 0x00, 0x03, 0xE9, 7, 2 << 3});
        AddInt(0x0601, Kind::U8, kReadWrite, 1);      // MODBUS address
        AddInt(0x0602, Kind::U8, kReadWrite, 5);      // baud index
        AddInt(0x0603, Kind::U8, kReadWrite, 1);      // word order
        AddInt(0x0604, Kind::U8, kReadWrite, 0);      // parity
        AddInt(0x0605, Kind::U8, kReadWrite, 0);      // fail mode
        Add(0x0606, Kind::Float, kReadWrite, FloatBytes(0.0f));  // preset
        AddInt(0x0800, Kind::U8, kReadWrite, 0);      // PLV1 disabled
        AddInt(0x0801, Kind::U8, kReadWrite, 0);      // PLV2 disabled
        // Channel 16, for example, has its value at 0x0910 and its 16-bit companion at 0x0A10. The
        // value stored here mainly fixes the four-byte size, as CurrentValue() computes a drifting
        // channel afresh on each request.
        for (int c = 0; c < 32; ++c) {
            Add(static_cast<uint16_t>(0x0900 + c), Kind::Float, kRead, FloatBytes(DriftValue(c, 0.0)), c);
            AddInt(static_cast<uint16_t>(0x0A00 + c), Kind::U16, kRead, 0);
        }
    }

    // Channels 0..15 are PLV1 (loop currents in mA), 16..31 PLV2 (engineering
    // units); each follows a slow sinusoid of wall time with its own period.
    static float DriftValue(int channel, double t) {
        int c = channel % 16;
        double base, amp;
        if (channel < 16) {
            base = 6.0 + 0.8 * c;
            amp = 0.6;
        } else {
            base = 15.0 + 2.5 * c;
            amp = 0.8 + 0.1 * c;
        }
        // Channel 2 swings by 0.6 around 7.6 with a period of 54 s; channel 18 swings by 1.0
        // around 20.0 with a period of 166 s. The phase term keeps the channels from moving in
        // step.
        double period = 40.0 + 7.0 * channel;
        return static_cast<float>(base + amp * std::sin(2.0 * std::numbers::pi * t / period + 0.7 * channel));
    }

    // Wall time rather than Now(), so a channel's curve depends on the time of day alone and goes
    // on unchanged after a restart.
    static double WallSeconds() {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
    }

    // A drifting value is computed and not stored; a pinned or frozen channel returns its stored
    // bytes like an ordinary point.
    std::vector<uint8_t> CurrentValue(const Point& p) const {
        if (p.channel >= 0 && !p.pinned && !frozen) return FloatBytes(DriftValue(p.channel, WallSeconds()));
        return p.value;
    }

    // ---- requests -------------------------------------------------------

    // The fault that applies to a request for `point`, consuming one use of it.
    // A per-point fault whose uses are spent still overrides the all-points one.
    bool TakeFault(int point, Fault& out) {
        auto it = faults.find(point);
        if (it == faults.end()) return false;
        FaultSlot& slot = it->second;
        // A limit of 0 means unlimited use. With times = 2 the first two calls hand out the fault;
        // the third gives a default Fault but still returns true, which keeps Respond() from
        // trying the all-points fault.
        if (slot.fault.times == 0 || slot.used < slot.fault.times) {
            if (slot.fault.times) ++slot.used;
            out = slot.fault;
        } else {
            out = Fault{};
        }
        return true;
    }

    // The normal reply to one frame, tunnels not considered.
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& frame) {
        uint16_t pt = PointOf(frame);
        if (SumOf(frame.data(), frame.size()) != 0) return ErrorReply(pt, kErrChecksum);
        bool write = frame[0] & 0x80;
        // Cuts off the count byte, the two point bytes and the checksum, so the frame must have at
        // least four bytes; exactly four leave no data.
        std::vector<uint8_t> data(frame.begin() + 3, frame.end() - 1);
        auto it = points.find(pt);
        // A request to the tunnel point gets here only when it was not a valid tunnelled write. If
        // the map has no such point, the answer is "not allowed" rather than "no such point".
        if (it == points.end()) return ErrorReply(pt, tunnel && pt == tunnel ? kErrNotAllowed : kErrNoPoint);
        Point& p = it->second;
        if (!write) {
            if (!(p.access & kRead)) return ErrorReply(pt, kErrWriteOnly);
            if (!data.empty()) return ErrorReply(pt, kErrInvalidData);
            return Reply(pt, CurrentValue(p));
        }
        if (!(p.access & kWrite)) return ErrorReply(pt, kErrReadOnly);
        // A write must bring exactly the point's size; the value stays untouched otherwise.
        if (data.size() != p.value.size()) return ErrorReply(pt, kErrInvalidData);
        p.value = data;
        // A written channel stops drifting, or the next read would not return what was written.
        if (p.channel >= 0) p.pinned = true;
        return Reply(pt, data);
    }

    // Changes `reply` (the answer to a request for `point`) as the fault says.
    void ApplyFault(const Fault& f, uint16_t point, std::vector<uint8_t>& reply, Outcome& o) {
        // Recorded for the log note in HandleFrame().
        o.applied = f.kind;
        switch (f.kind) {
        case FaultKind::None: break;
        case FaultKind::Silence: o.silent = true; break;
        case FaultKind::ClosePty: o.closePty = true; break;
        case FaultKind::ErrorCode: reply = ErrorReply(point, f.code); break;
        case FaultKind::BadChecksum:
            // The bytes then sum to 1 instead of 0; 0xFF wraps to 0 and is just as wrong.
            if (!reply.empty()) reply.back() = static_cast<uint8_t>(reply.back() + 1);
            break;
        case FaultKind::Truncated:
            // Limited to the reply's length, so a larger count leaves an empty reply instead of
            // erasing before its start.
            reply.erase(reply.end() - static_cast<long>(std::min<size_t>(f.count, reply.size())), reply.end());
            break;
        // Appended after the checksum, so the count byte still states the original length.
        case FaultKind::Overlong: reply.insert(reply.end(), f.count, 0x5A); break;
        case FaultKind::Garbage: {
            std::uniform_int_distribution<int> byte(0, 255), nonZero(1, 255);
            reply.clear();
            // The first byte is never zero; the rest may be anything.
            for (unsigned i = 0; i < f.count; ++i) reply.push_back(static_cast<uint8_t>(i ? byte(rng) : nonZero(rng)));
            break;
        }
        case FaultKind::Delay: o.delayMs = f.delayMs; break;
        case FaultKind::WrongLength: {
            // The reply's own data bytes, repeated or cut to `count` bytes.
            std::vector<uint8_t> pattern;
            // More than four bytes means that there is data between the point number and the
            // checksum.
            if (reply.size() > 4) pattern.assign(reply.begin() + 3, reply.end() - 1);
            if (pattern.empty()) pattern.push_back(0);
            std::vector<uint8_t> data;
            // Data 12 34 with a count of 5 becomes 12 34 12 34 12.
            for (size_t i = 0; i < std::min<size_t>(f.count, kMaxData); ++i) data.push_back(pattern[i % pattern.size()]);
            // Count byte and checksum are made anew, so only the data length is wrong. An error
            // reply loses its write flag here and looks like an ordinary one.
            reply = Reply(point, data);
            break;
        }
        }
    }

    // Works out the reply to one received frame; called with the mutex held.
    //
    // In a tunnelled request, a fault on the inner point changes the inner
    // reply (the outer frame around it stays correct); otherwise the fault on
    // the outer point, or the all-points fault, changes the outer reply.
    Outcome Respond(const std::vector<uint8_t>& frame) {
        Outcome o;
        uint16_t pt = PointOf(frame);
        std::vector<uint8_t> data(frame.begin() + 3, frame.end() - 1);
        // Only a write to the tunnel point with a correct checksum and one complete frame as its
        // data is unpacked. Anything else is treated as a plain request to that point.
        bool tunnelled = tunnel != 0 && pt == tunnel && (frame[0] & 0x80) &&
                         SumOf(frame.data(), frame.size()) == 0 && IsWholeFrame(data);
        if (!tunnelled) {
            ++counts[pt];
            // The request is carried out before the fault is looked up, so a write takes effect
            // even if its reply is then silenced or damaged.
            o.reply = Answer(frame);
            Fault f;
            if (TakeFault(pt, f) || TakeFault(kAllPoints, f)) ApplyFault(f, pt, o.reply, o);
            return o;
        }
        uint16_t inner = PointOf(data);
        // Counted for the inner point only, not for the tunnel point.
        ++counts[inner];
        // A wrong inner checksum gives an inner error reply, which still travels in a correct
        // outer frame.
        std::vector<uint8_t> innerReply = Answer(data);
        Fault f;
        if (TakeFault(inner, f)) {
            // Silence, Delay and ClosePty act on the whole exchange through the outcome, even when
            // they are set on the inner point.
            ApplyFault(f, inner, innerReply, o);
            // The outer frame holds kMaxData bytes at most; what a fault adds
            // beyond them does not fit through the tunnel and is lost.
            if (innerReply.size() > kMaxData) innerReply.resize(kMaxData);
            o.reply = MakeFrame(0, pt, innerReply);
        } else {
            o.reply = MakeFrame(0, pt, innerReply);
            if (TakeFault(pt, f) || TakeFault(kAllPoints, f)) ApplyFault(f, pt, o.reply, o);
        }
        return o;
    }

    // ---- pseudo-terminal --------------------------------------------------

    bool OpenPty() {
        int m = -1, s = -1;
        if (openpty(&m, &s, nullptr, nullptr, nullptr) != 0) {
            std::fprintf(stderr, "qvx-sim: cannot create a pseudo-terminal: %s\n", std::strerror(errno));
            return false;
        }
        // Keeps child processes from inheriting the descriptors and so holding the terminal open.
        fcntl(m, F_SETFD, FD_CLOEXEC);
        fcntl(s, F_SETFD, FD_CLOEXEC);
        // Serve() reads until nothing is left and WriteBytes() writes with the mutex held; a
        // blocking master could stall both.
        fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
        MakeRaw(m);
        MakeRaw(s);
        char name[128];
        if (ptsname_r(m, name, sizeof name) != 0) {
            std::fprintf(stderr, "qvx-sim: cannot name the pseudo-terminal: %s\n", std::strerror(errno));
            close(m);
            close(s);
            return false;
        }
        // Set only after every step has succeeded, so a failed start leaves no half-open pair
        // behind.
        master = m;
        slave = s;
        termPath = name;
        return true;
    }

    std::string PortsDir() const { return opts.portsDir.empty() ? folders::PortsFolder() : opts.portsDir; }

    std::string EntryPath() const {
        if (opts.comNumber <= 0) return {};
        return folders::Below(PortsDir(), "com" + std::to_string(opts.comNumber));
    }

    // Where a replaced user's entry waits for the simulator to stop: a name
    // the link and vesk-ports pass over, kept on disk so that a simulator
    // that was killed leaves the mapping to be put back by the next one.
    std::string SavedPath() const {
        return folders::Below(PortsDir(), ".com" + std::to_string(opts.comNumber) + ".qvx-sim-saved");
    }

    bool MakeEntry() {
        if (opts.comNumber <= 0) return true;
        entryPath = EntryPath();
        if (entryPath.empty()) {
            std::fprintf(stderr,
                         "qvx-sim: cannot enter COM%d: there is no ports folder: HOME is not set and the account "
                         "has no home folder (give one with --ports-dir)\n",
                         opts.comNumber);
            return false;
        }
        const std::string dir = PortsDir();
        std::error_code made;
        if (dir[0] != '/') std::filesystem::create_directories(dir, made);
        if (const int error = dir[0] == '/' ? folders::MakeFolders(dir) : made.value(); error != 0) {
            std::fprintf(stderr, "qvx-sim: cannot make the ports folder %s: %s\n", dir.c_str(), std::strerror(error));
            return false;
        }
        // The mapping an earlier simulator set aside and could not put back.
        const std::string saved = SavedPath();
        if (Exists(saved) && (!Exists(entryPath) || IsSimulatorEntry(entryPath))) {
            unlink(entryPath.c_str());
            if (MoveUnlessTaken(saved, entryPath) == 0)
                std::fprintf(stderr, "qvx-sim: put back %s, which an earlier simulator had set aside\n",
                             entryPath.c_str());
        }
        if (Exists(entryPath) && !IsSimulatorEntry(entryPath)) {
            const std::string target = LinkText(entryPath);
            if (!opts.replaceUserEntry) {
                std::fprintf(stderr,
                             "qvx-sim: COM%d is mapped to %s (%s); not replacing it: give --replace to stand in "
                             "for it until the simulator stops, or choose another --com\n",
                             opts.comNumber, target.empty() ? "a file" : target.c_str(), entryPath.c_str());
                return false;
            }
            if (Exists(saved)) {
                std::fprintf(stderr, "qvx-sim: cannot set %s aside: %s already holds a mapping set aside\n",
                             entryPath.c_str(), saved.c_str());
                return false;
            }
            if (const int error = MoveUnlessTaken(entryPath, saved); error != 0) {
                std::fprintf(stderr, "qvx-sim: cannot set %s aside as %s: %s\n", entryPath.c_str(), saved.c_str(),
                             std::strerror(error));
                return false;
            }
            savedPath = saved;
        } else if (unlink(entryPath.c_str()) != 0 && errno != ENOENT) {
            std::fprintf(stderr, "qvx-sim: cannot replace %s: %s\n", entryPath.c_str(), std::strerror(errno));
            return false;
        }
        if (symlink(termPath.c_str(), entryPath.c_str()) != 0) {
            std::fprintf(stderr, "qvx-sim: cannot create %s: %s\n", entryPath.c_str(), std::strerror(errno));
            PutBackUserEntry();
            return false;
        }
        return true;
    }

    void PutBackUserEntry() {
        if (savedPath.empty()) return;
        if (const int error = MoveUnlessTaken(savedPath, entryPath); error != 0)
            std::fprintf(stderr, "qvx-sim: cannot put back %s from %s: %s\n", entryPath.c_str(), savedPath.c_str(),
                         std::strerror(error));
        else
            std::fprintf(stderr, "qvx-sim: put back the mapping %s -> %s\n", entryPath.c_str(),
                         LinkText(entryPath).c_str());
        savedPath.clear();
    }

    // Removes the entry only while it still leads to this simulator's pty, so
    // a newer simulator's entry of the same name survives; then the user's
    // entry it stood in for goes back.
    void RemoveEntry() {
        if (entryPath.empty()) return;
        if (LinkText(entryPath) == termPath) unlink(entryPath.c_str());
        PutBackUserEntry();
    }

    // May be called again once closed: the descriptors are -1 by then and the entry is not touched
    // a second time.
    void ClosePtyLocked() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
        if (master >= 0 || slave >= 0) RemoveEntry();
        master = slave = -1;
        serving = false;
    }

    void Wake() {
        // Makes the eventfd readable, so the poll() in Serve() returns at once. A failed write is
        // ignored; a full counter is readable anyway.
        if (wakeFd >= 0) {
            uint64_t one = 1;
            ssize_t r = write(wakeFd, &one, sizeof one);
            (void)r;
        }
    }

    // ---- serving thread -----------------------------------------------------

    // Sleeps until `deadline` in short slices; false when Stop() came first.
    bool SleepUntil(timespec deadline) {
        while (!stop) {
            timespec now = Now();
            long long left = DiffNs(deadline, now);
            if (left <= 0) return true;
            timespec until = left > kSleepSliceNs ? AddNs(now, kSleepSliceNs) : deadline;
            clock_nanosleep(monotonic::kClock, TIMER_ABSTIME, &until, nullptr);
        }
        return false;
    }

    void WriteBytes(const uint8_t* p, size_t n) {
        // Locked for each call, so during a paced reply the terminal can be closed between two
        // bytes; the loop then finds master at -1 and ends.
        std::lock_guard lock(mu);
        while (master >= 0 && n > 0) {
            ssize_t w = write(master, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;  // terminal queue full or gone: the rest is lost
            p += w;
            n -= static_cast<size_t>(w);
        }
    }

    void Send(const std::vector<uint8_t>& reply, size_t requestBytes, unsigned delayMs) {
        long long waitNs = (static_cast<long long>(opts.replyLatencyMs) + delayMs) * 1'000'000LL;
        // Ten bits for each byte: at 9600 baud 10'000'000'000 / 9600 = 1'041'666 ns. Zero means
        // unpaced.
        const long long byteNs = opts.paceBaud ? 10'000'000'000LL / opts.paceBaud : 0;
        // Paced, the request's own bytes take their line time too: a pty
        // hands over a whole request at once, a real line does not.
        waitNs += byteNs * static_cast<long long>(requestBytes);
        if (waitNs > 0 && !SleepUntil(AddNs(Now(), waitNs))) return;
        // Unpaced replies go out in one piece after the latency.
        if (byteNs == 0) {
            WriteBytes(reply.data(), reply.size());
            return;
        }
        // Each byte arrives when its ten bits are through; absolute deadlines
        // from the start, so the rate does not drift.
        timespec start = Now();
        for (size_t i = 0; i < reply.size(); ++i) {
            if (!SleepUntil(AddNs(start, byteNs * static_cast<long long>(i + 1)))) return;
            WriteBytes(&reply[i], 1);
        }
    }

    void Log(const char* what, const std::vector<uint8_t>& bytes, const char* note = nullptr) const {
        if (!opts.verbose) return;
        std::fprintf(stderr, "qvx-sim: %s %s%s%s\n", what, Hex(bytes).c_str(), note ? "  " : "", note ? note : "");
    }

    // Records one received frame and works out what to do with it.
    Outcome Receive(const std::vector<uint8_t>& frame) {
        // Recording, answering and a fault's closing of the terminal happen under one lock, so
        // other threads see all of them or none.
        std::lock_guard lock(mu);
        if (opts.keepFrames) received.push_back(frame);
        Outcome o = Respond(frame);
        if (o.closePty) ClosePtyLocked();
        return o;
    }

    void HandleFrame(const std::vector<uint8_t>& frame) {
        // The mutex is free again after this, so logging and the wait in Send() do not block
        // callers that change points or faults.
        const Outcome o = Receive(frame);
        Log("rx", frame);
        std::string note = o.applied == FaultKind::None ? "" : std::string("[fault: ") + KindName(o.applied) + "]";
        if (o.closePty || o.silent) {
            if (opts.verbose) std::fprintf(stderr, "qvx-sim: no reply %s\n", note.c_str());
            return;
        }
        Log("tx", o.reply, note.empty() ? nullptr : note.c_str());
        Send(o.reply, frame.size(), o.delayMs);
    }

    void Serve() {
        std::vector<uint8_t> buf;
        timespec lastByte{};
        while (!stop) {
            int fd;
            {
                // Fetched anew in each round because ClosePty() may have set it to -1 meanwhile.
                std::lock_guard lock(mu);
                fd = master;
            }
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
            int timeout = kIdlePollMs;
            if (!buf.empty()) {
                long long left = kInterByteTimeoutNs - DiffNs(Now(), lastByte);
                // Rounded up to whole milliseconds, so poll() does not wake just before the
                // timeout: 12'300'000 ns left gives 13 ms.
                timeout = left <= 0 ? 0 : static_cast<int>(left / 1'000'000 + 1);
            }
            // With the terminal closed only the wake-up descriptor is watched, and the thread
            // idles until Stop().
            int n = poll(fds, fd >= 0 ? 2 : 1, timeout);
            if (stop) break;
            if (n < 0 && errno != EINTR) break;
            if (fds[0].revents & POLLIN) {
                // Reading resets the counter; otherwise each later poll() would return
                // immediately.
                uint64_t v;
                ssize_t r = read(wakeFd, &v, sizeof v);
                (void)r;
            }
            bool gotBytes = false;
            if (fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                std::lock_guard lock(mu);
                uint8_t tmp[512];
                // The terminal may have been closed during poll(), so the descriptor is compared
                // again under the lock before it is read.
                while (master == fd) {
                    ssize_t r = read(fd, tmp, sizeof tmp);
                    if (r <= 0) break;
                    buf.insert(buf.end(), tmp, tmp + r);
                    gotBytes = true;
                }
            }
            if (gotBytes) {
                lastByte = Now();
            } else if (fd >= 0 && (fds[1].revents & (POLLHUP | POLLERR))) {
                // Should not happen while the terminal side is held open; do
                // not spin if it does.
                SleepUntil(AddNs(Now(), kSleepSliceNs));
            }
            ExtractFrames(buf, lastByte);
            // Bytes that arrived in this round have just restarted the timeout, so a partial
            // request is dropped only after a round without any.
            if (!buf.empty() && !gotBytes && DiffNs(Now(), lastByte) >= kInterByteTimeoutNs) {
                {
                    std::lock_guard lock(mu);
                    if (opts.keepFrames) received.push_back(buf);
                }
                Log("rx", buf, "[incomplete, dropped]");
                buf.clear();
            }
        }
    }

    // Serves every complete frame at the front of `buf`.
    void ExtractFrames(std::vector<uint8_t>& buf, timespec& lastByte) {
        while (!stop) {
            std::vector<uint8_t> dropped;
            const std::vector<uint8_t> frame = TakeRequest(buf, &dropped);
            for (uint8_t b : dropped) Log("rx", {b}, "[not a count byte, dropped]");
            // An empty frame means that no complete request is waiting; the remaining bytes stay
            // in the buffer for the next round.
            if (frame.empty()) break;
            HandleFrame(frame);
            // Time spent replying does not count against the next request.
            lastByte = Now();
        }
    }

    bool Start() {
        if (Running()) return true;
        // After a ClosePty fault the old thread is still joinable, and assigning a new one over it
        // would end the program. It comes before the lock because Stop() takes the mutex itself.
        Stop();
        std::lock_guard lock(mu);
        if (!OpenPty()) return false;
        if (!MakeEntry()) {
            ClosePtyLocked();
            return false;
        }
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0) {
            std::fprintf(stderr, "qvx-sim: eventfd: %s\n", std::strerror(errno));
            ClosePtyLocked();
            return false;
        }
        // Stop() has just set the flag, so it is cleared before the thread starts, or Serve()
        // would return at once.
        stop = false;
        serving = true;
        thread = std::thread([this] { Serve(); });
        return true;
    }

    void Stop() {
        // The flag comes before the wake-up, so the woken thread is sure to see it.
        stop = true;
        Wake();
        // Joined without the mutex, which the serving thread may need to finish its current frame.
        // Only after that can wakeFd be closed, as poll() no longer uses it.
        if (thread.joinable()) thread.join();
        std::lock_guard lock(mu);
        ClosePtyLocked();
        if (wakeFd >= 0) close(wakeFd);
        wakeFd = -1;
    }

    bool Running() const {
        std::lock_guard lock(mu);
        return serving;
    }

    // Points are never removed from the map and its nodes do not move, but the value behind the
    // pointer may only be used with the mutex held.
    Point* Find(uint16_t pt) {
        auto it = points.find(pt);
        return it == points.end() ? nullptr : &it->second;
    }
    const Point* Find(uint16_t pt) const {
        auto it = points.find(pt);
        return it == points.end() ? nullptr : &it->second;
    }
};

Simulator::Simulator(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Needed because destroying a std::thread that is still joinable ends the program.
Simulator::~Simulator() { impl_->Stop(); }

bool Simulator::Start() { return impl_->Start(); }

void Simulator::Stop() { impl_->Stop(); }

bool Simulator::Running() const { return impl_->Running(); }

// Empty until the first successful start; afterwards the last terminal's name, even once that is
// closed.
std::string Simulator::TerminalPath() const {
    std::lock_guard lock(impl_->mu);
    return impl_->termPath;
}

std::string Simulator::PortEntryPath() const {
    std::lock_guard lock(impl_->mu);
    // Before a start this works out the path that would be used, so it can be asked for in
    // advance.
    return impl_->entryPath.empty() ? impl_->EntryPath() : impl_->entryPath;
}

void Simulator::SetTunnelPoint(uint16_t point) {
    std::lock_guard lock(impl_->mu);
    impl_->tunnel = point;
}

void Simulator::SetFault(int point, Fault fault) {
    std::lock_guard lock(impl_->mu);
    // Replaces an earlier fault for the same key and starts its use count at zero.
    impl_->faults[point] = Impl::FaultSlot{fault, 0};
}

void Simulator::ClearFaults() {
    std::lock_guard lock(impl_->mu);
    impl_->faults.clear();
}

bool Simulator::HasPoint(uint16_t point) const {
    std::lock_guard lock(impl_->mu);
    return impl_->Find(point) != nullptr;
}

// Gives 0 both for an unknown point and for one of more than four bytes. For a float point the
// result is its bit pattern, not its number.
uint32_t Simulator::GetValue(uint16_t point) const {
    std::lock_guard lock(impl_->mu);
    const Point* p = impl_->Find(point);
    if (!p || p->value.size() > 4) return 0;
    return FromBigEndian(impl_->CurrentValue(*p));
}

// Ignores the access flags, so read-only points can be changed as well. Bits beyond the point's
// size are lost: 0x1234 in a one-byte point stores 0x34.
void Simulator::SetValue(uint16_t point, uint32_t value) {
    std::lock_guard lock(impl_->mu);
    Point* p = impl_->Find(point);
    if (!p || p->value.size() > 4) return;
    p->value = BigEndian(value, p->value.size());
    if (p->channel >= 0) p->pinned = true;
}

float Simulator::GetFloat(uint16_t point) const {
    std::lock_guard lock(impl_->mu);
    const Point* p = impl_->Find(point);
    if (!p || p->kind != Kind::Float) return 0.0f;
    return std::bit_cast<float>(FromBigEndian(impl_->CurrentValue(*p)));
}

void Simulator::SetFloat(uint16_t point, float value) {
    std::lock_guard lock(impl_->mu);
    Point* p = impl_->Find(point);
    if (!p || p->kind != Kind::Float) return;
    p->value = FloatBytes(value);
    if (p->channel >= 0) p->pinned = true;
}

std::vector<uint8_t> Simulator::GetBytes(uint16_t point) const {
    std::lock_guard lock(impl_->mu);
    const Point* p = impl_->Find(point);
    return p ? impl_->CurrentValue(*p) : std::vector<uint8_t>{};
}

void Simulator::SetBytes(uint16_t point, const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(impl_->mu);
    Point* p = impl_->Find(point);
    if (!p) return;
    // The point keeps its size: shorter input is zero-filled, longer is cut.
    std::vector<uint8_t> v(p->value.size(), 0);
    // Three bytes set on an eight-byte point leave five zeros at the end.
    std::copy_n(bytes.begin(), std::min(bytes.size(), v.size()), v.begin());
    p->value = std::move(v);
    if (p->channel >= 0) p->pinned = true;
}

void Simulator::FreezeChannels(bool frozen) {
    std::lock_guard lock(impl_->mu);
    // Only the change to frozen takes the values; freezing again keeps those already held.
    if (frozen && !impl_->frozen) {
        // Hold every drifting channel at the value it has now.
        for (auto& [pt, p] : impl_->points)
            if (p.channel >= 0 && !p.pinned) p.value = impl_->CurrentValue(p);
    }
    // Set after the loop, because CurrentValue() returns the stored bytes as soon as the flag is
    // on. Once it is off again, unpinned channels go back to the wall-time curve and may jump.
    impl_->frozen = frozen;
}

std::vector<std::vector<uint8_t>> Simulator::ReceivedFrames() const {
    std::lock_guard lock(impl_->mu);
    return impl_->received;
}

void Simulator::ClearReceivedFrames() {
    std::lock_guard lock(impl_->mu);
    impl_->received.clear();
}

// A tunnelled request counts for the point inside it. A point that was never asked for gives 0
// without adding an entry.
unsigned Simulator::RequestCount(uint16_t point) const {
    std::lock_guard lock(impl_->mu);
    auto it = impl_->counts.find(point);
    return it == impl_->counts.end() ? 0 : it->second;
}

// Runs without latency, pacing or log, and a Delay fault makes no wait here. Bytes of an
// unfinished frame are kept for the next call.
std::vector<std::vector<uint8_t>> Simulator::Feed(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t>& pending = impl_->fed;
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    std::vector<std::vector<uint8_t>> replies;
    for (;;) {
        const std::vector<uint8_t> frame = TakeRequest(pending, nullptr);
        if (frame.empty()) break;
        Impl::Outcome o = impl_->Receive(frame);
        // A suppressed reply becomes an empty entry, so the replies stay in step with the
        // requests.
        replies.push_back(o.silent || o.closePty ? std::vector<uint8_t>{} : std::move(o.reply));
    }
    return replies;
}

void Simulator::ClosePty() {
    {
        std::lock_guard lock(impl_->mu);
        impl_->ClosePtyLocked();
    }
    // Makes Serve() leave its poll() on the closed descriptor and fetch master again. The thread
    // itself goes on until Stop().
    impl_->Wake();
}

}  // namespace qvxsim
