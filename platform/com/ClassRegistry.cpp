/*
 * Keeps a tree of keys and string values in one sorted map from folded full path to key, reads it
 * from a text file and writes it back. Lookups and edits fold their paths by the same rules, and
 * the subtree operations rely on the descendants of a key lying side by side in the map. Edits
 * stay in memory until Save; Modify wraps lock, Load, change and Save into one step. MayRead
 * judges the owners and modes around a file and is a separate step, which Load does not take
 * itself.
 */
#include "platform/com/ClassRegistry.h"

#include "platform/ReplaceFile.h"
#include "platform/UserFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kHeader = "; vesk_com class registrations: one [key] per section, @ is the default value";

// Escapes backslash, quote and newline, so that a value stays on one line for Load: C:\a becomes
// "C:\\a". Unquote undoes it.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
bool Unquote(const std::string& text, size_t& pos, std::string* out)
{
    if (pos >= text.size() || text[pos] != '"')
        return false;
    out->clear();
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        // After a backslash, n means a newline and any other character stands for itself. A text
        // that ends before the closing quote fails.
        if (c == '\\') {
            if (++pos >= text.size())
                return false;
            c = text[pos] == 'n' ? '\n' : text[pos];
        }
        *out += c;
    }
    return false;
}

bool MakeParentDirs(const std::string& path)
{
    // Only what stands before a slash is made, never the file name: "/a/b/c.reg" makes "/a" and
    // "/a/b".
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}  // namespace

std::string ClassRegistry::DefaultPath()
{
    // An empty variable counts as unset, here and in SystemPaths, so the two agree on whether the
    // override is in force.
    if (const char* over = std::getenv("VESK_COM_REGISTRY"); over && *over)
        return over;
    return folders::Below(folders::DataHome(), "vesk_com/classes.reg");
}

std::vector<std::string> ClassRegistry::SystemPaths()
{
    std::vector<std::string> paths;
    if (const char* over = std::getenv("VESK_COM_REGISTRY"); over && *over)
        return paths;
    for (const std::string& dir : folders::DataDirs())
        paths.push_back(dir + "/vesk_com/classes.reg");
    return paths;
}

bool ClassRegistry::MayRead(const std::string& path, std::string* reason)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return true;  // missing: nothing to read, nothing to trust
    // The folder the name is in counts as well as the file it leads to: a
    // link there could be changed to lead elsewhere.
    char named[PATH_MAX];
    const size_t slash = path.rfind('/');
    // A bare file name lies in "." and "/x" lies in "/". realpath below makes the folder absolute,
    // as MayReadFrom needs.
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return MayReadFrom(resolved, true, reason) &&
           (!realpath(parent.c_str(), named) || MayReadFrom(named, false, reason));
}

// start must be absolute: each step then has a slash to cut at, and the loop ends at "/".
// "/home/u/x.reg" is checked itself, then "/home/u", "/home" and "/".
bool ClassRegistry::MayReadFrom(const std::string& start, bool isFile, std::string* reason)
{
    const uid_t user = geteuid();
    std::string step = start;
    for (bool file = isFile;; file = false) {
        struct stat st {};
        if (stat(step.c_str(), &st) != 0)
            return true;
        if (st.st_uid != user && st.st_uid != 0) {
            *reason = step + " belongs to another user";
            return false;
        }
        // A folder that others may write to is safe only when sticky (/tmp):
        // then none of them can replace the entry below it, checked above.
        const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // The sticky exception is for folders only. A folder of mode 1777 passes and one of 0775
        // fails, while a file that group or others may write fails whatever its sticky bit.
        if (othersWrite && (file || (st.st_mode & S_ISVTX) == 0)) {
            *reason = step + " may be written by others";
            return false;
        }
        if (step == "/")
            return true;
        const size_t cut = step.rfind('/');
        step = cut == 0 ? "/" : step.substr(0, cut);
    }
}

std::string ClassRegistry::SystemPathFor(const std::string& prefix)
{
    std::string dir = prefix;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // "/" turns into "" here, so the result starts with one slash: "/share/vesk_com/classes.reg".
    return (dir == "/" ? "" : dir) + "/share/vesk_com/classes.reg";
}

std::string ClassRegistry::PrefixOf(const std::string& systemPath)
{
    // DATADIR/vesk_com/classes.reg: three steps up.
    std::string dir = systemPath;
    // "/opt/v/share/vesk_com/classes.reg" gives "/opt/v". With "/share/vesk_com/classes.reg"
    // nothing is left, which means "/", and a relative path that runs out of slashes gives ".".
    for (int i = 0; i < 3; ++i) {
        const size_t cut = dir.rfind('/');
        if (cut == std::string::npos)
            return ".";
        dir.erase(cut);
    }
    return dir.empty() ? "/" : dir;
}

ClassRegistry::ClassRegistry(std::string path) : path_(std::move(path)) {}

std::string ClassRegistry::Fold(const std::string& text)
{
    std::string out = text;
    // Folds ASCII letters only, whatever the locale. The bytes of other UTF-8 letters pass
    // unchanged, so those still differ by case.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ClassRegistry::FoldPath(const std::string& key)
{
    // Leading, trailing and doubled separators carry no meaning.
    std::string out;
    std::stringstream parts(key);
    std::string part;
    // "\CLSID\\{AB}\" comes out as "clsid\{ab}", the form in which keys_ is indexed.
    while (std::getline(parts, part, '\\')) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += '\\';
        out += Fold(part);
    }
    return out;
}

HRESULT ClassRegistry::Load()
{
    keys_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        // Read straight after the failed open, before another call can change errno. A missing
        // parent folder is ENOENT as well and so also counts as an empty registry.
        if (errno == ENOENT)
            return S_OK;
        return REGDB_E_READREGDB;
    }
    std::string line;
    std::string current;
    bool haveKey = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // A lone "[" is refused here too, as it does not end in "]", so size() - 2 below
            // cannot wrap around.
            if (line.back() != ']') {
                keys_.clear();
                return REGDB_E_READREGDB;
            }
            current = line.substr(1, line.size() - 2);
            CreateKey(current);
            haveKey = true;
            continue;
        }
        std::string name;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!Unquote(line, pos, &name)) {
            keys_.clear();
            return REGDB_E_READREGDB;
        }
        std::string value;
        // For "A"="b" the name leaves pos at 3, on the equals sign, and the value is read from 4
        // to 7, the line's size. Text after the closing quote fails, as does a value before the
        // first section. The bounds test must come before line[pos].
        if (!haveKey || pos >= line.size() || line[pos] != '=' || !Unquote(line, ++pos, &value) ||
            pos != line.size()) {
            keys_.clear();
            return REGDB_E_READREGDB;
        }
        SetValue(current, name, value);
    }
    // getline ends the loop alike at the end of the file and on a read error. Without this test
    // Modify could save back a tree that lacks the unread rest.
    if (in.bad()) {
        keys_.clear();
        return REGDB_E_READREGDB;
    }
    return S_OK;
}

HRESULT ClassRegistry::Save() const
{
    if (!MakeParentDirs(path_))
        return REGDB_E_WRITEREGDB;
    std::string text = std::string(kHeader) + "\n";
    // Keys come out in folded order, a parent before its children. Comment lines of the old file
    // are not kept, since Load skips them.
    for (const auto& [folded, key] : keys_) {
        // A key without values still gets its section, so it exists again after the next Load.
        text += "\n[" + key.name + "]\n";
        for (const auto& [foldedName, entry] : key.values)
            text += (entry.first.empty() ? std::string("@") : Quote(entry.first)) + "=" + Quote(entry.second) + "\n";
    }
    // Only its owner may write it: the registrations name libraries to load.
    const int err = ReplaceFile(path_, [&text](int fd) { return WriteAll(fd, text.data(), text.size()); }, 0600);
    if (err != 0)
        return REGDB_E_WRITEREGDB;
    return S_OK;
}

HRESULT ClassRegistry::Modify(const std::string& path, const std::function<HRESULT(ClassRegistry&)>& change)
{
    // No path: the user has no folder to keep a registration in.
    if (path.empty() || !MakeParentDirs(path))
        return REGDB_E_WRITEREGDB;
    // The lock is on a file of its own because Save puts a new file in the registry's place: a
    // lock on the old one would not hold back a process that opens the new one.
    const std::string lockPath = path + ".lock";
    const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return REGDB_E_WRITEREGDB;
    while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    ClassRegistry registry(path);
    // Loaded only once the lock is held, so the tree includes what the previous holder saved.
    HRESULT hr = registry.Load();
    // Only S_OK leads on to Save: a file that cannot be parsed is not overwritten, and a change
    // that answers S_FALSE is not saved either.
    if (hr == S_OK)
        hr = change(registry);
    if (hr == S_OK)
        hr = registry.Save();
    close(lockFd);  // releases the lock
    return hr;
}

bool ClassRegistry::KeyExists(const std::string& key) const { return keys_.count(FoldPath(key)) != 0; }

bool ClassRegistry::GetValue(const std::string& key, const std::string& name, std::string* value) const
{
    const auto k = keys_.find(FoldPath(key));
    if (k == keys_.end())
        return false;
    const auto v = k->second.values.find(Fold(name));
    if (v == k->second.values.end())
        return false;
    // value may be null to ask only whether the name exists. It is left untouched when the answer
    // is false.
    if (value)
        *value = v->second.second;
    return true;
}

void ClassRegistry::CreateKey(const std::string& key)
{
    // Every ancestor exists too, as in a real registry tree.
    std::string folded;
    std::string written;
    std::stringstream parts(key);
    std::string part;
    while (std::getline(parts, part, '\\')) {
        if (part.empty())
            continue;
        folded += (folded.empty() ? "" : "\\") + Fold(part);
        written += (written.empty() ? "" : "\\") + part;
        // try_emplace leaves an existing key with its values and spelling as they are, so creating
        // a key twice is harmless.
        auto [it, inserted] = keys_.try_emplace(folded);
        if (inserted) {
            // Keep the case of the ancestors as they were first written.
            const size_t cut = written.rfind('\\');
            // The parent was put in by the previous round of the loop. With "CLSID" present,
            // creating "clsid\{B}" stores the name "CLSID\{B}".
            const auto parent = cut == std::string::npos ? keys_.end() : keys_.find(folded.substr(0, cut));
            it->second.name = parent == keys_.end() ? written : parent->second.name + "\\" + part;
        }
    }
}

void ClassRegistry::SetValue(const std::string& key, const std::string& name, const std::string& value)
{
    CreateKey(key);
    const auto k = keys_.find(FoldPath(key));
    // The newest spelling of a value name replaces the old one, unlike key names, which keep their
    // first. An empty path has no entry in the map, so its value is dropped.
    if (k != keys_.end())
        k->second.values[Fold(name)] = {name, value};
}

void ClassRegistry::DeleteValue(const std::string& key, const std::string& name)
{
    const auto k = keys_.find(FoldPath(key));
    if (k != keys_.end())
        k->second.values.erase(Fold(name));
}

void ClassRegistry::DeleteTree(const std::string& key)
{
    const std::string folded = FoldPath(key);
    if (folded.empty())
        return;
    keys_.erase(folded);
    // The closing separator keeps siblings apart: deleting "a" takes "a\b" but not "ab". The key
    // itself lacks that prefix and is erased on its own above.
    const std::string prefix = folded + "\\";
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = keys_.erase(it);
}

void ClassRegistry::DeleteKeyIfEmpty(const std::string& key)
{
    const std::string folded = FoldPath(key);
    const auto k = keys_.find(folded);
    if (k == keys_.end() || !k->second.values.empty())
        return;
    const std::string prefix = folded + "\\";
    // lower_bound lands on the first descendant if there is one, so a single look is enough.
    // Parents left empty by the erase stay.
    const auto child = keys_.lower_bound(prefix);
    if (child != keys_.end() && child->first.compare(0, prefix.size(), prefix) == 0)
        return;
    keys_.erase(k);
}

std::vector<std::string> ClassRegistry::SubKeys(const std::string& key) const
{
    const std::string folded = FoldPath(key);
    const std::string prefix = folded.empty() ? "" : folded + "\\";
    std::vector<std::string> out;
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        // Skips deeper levels: for "clsid" the prefix has 6 characters, and "clsid\{a}\x" has
        // another separator after them. For the root the prefix is empty, and only paths without a
        // separator remain.
        if (it->first.find('\\', prefix.size()) != std::string::npos)
            continue;
        const std::string& name = it->second.name;
        const size_t cut = name.rfind('\\');
        out.push_back(cut == std::string::npos ? name : name.substr(cut + 1));
    }
    return out;
}
