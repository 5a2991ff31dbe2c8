// The class registration files that stand in for HKEY_CLASSES_ROOT: the
// user's own, and the system-wide ones an installed package brings. Each is a
// tree of keys with named string values ("" is the default value). Key and
// value names are matched without regard to case, as the Windows registry
// does, and kept in the case they were written in.
#pragma once

#include "platform/com/Com.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class ClassRegistry {
public:
    // $VESK_COM_REGISTRY, else $XDG_DATA_HOME/vesk_com/classes.reg,
    // else ~/.local/share/vesk_com/classes.reg; "" when the user has no home
    // folder (then no user registration is read or written).
    static std::string DefaultPath();

    // The system-wide registrations: vesk_com/classes.reg under each folder
    // of $XDG_DATA_DIRS (default /usr/local/share:/usr/share), in that order.
    // None while VESK_COM_REGISTRY names the one file to use.
    static std::vector<std::string> SystemPaths();
    // The system registration of the installation below `prefix`
    // (PREFIX/share/vesk_com/classes.reg).
    static std::string SystemPathFor(const std::string& prefix);
    // The installation prefix a system registration belongs to: the folder
    // above its data folder. Library paths in a system file are relative to
    // it, so a moved installation keeps working.
    static std::string PrefixOf(const std::string& systemPath);

    // Whether a registration file may be read, as ssh treats its folder: the
    // file and every folder above it belong to the user or root, and no one
    // else may write to them (a sticky folder such as /tmp excepted, whose
    // entry below is checked). False with the reason when not; a missing
    // file is true (there is nothing to read).
    static bool MayRead(const std::string& path, std::string* reason);

    explicit ClassRegistry(std::string path = DefaultPath());

    const std::string& Path() const { return path_; }

    // A missing file is an empty registry; a file that cannot be read or
    // parsed gives REGDB_E_READREGDB and leaves the tree empty.
    HRESULT Load();
    // Writes the whole tree to a temporary file beside the target and renames
    // it over the target, so a reader never sees half a file.
    HRESULT Save() const;

    // Loads, lets `change` edit the tree and saves, holding an exclusive lock
    // on a lock file beside the registry so two registrations cannot lose
    // each other's entries. Nothing is saved when `change` fails.
    static HRESULT Modify(const std::string& path, const std::function<HRESULT(ClassRegistry&)>& change);

    bool KeyExists(const std::string& key) const;
    bool GetValue(const std::string& key, const std::string& name, std::string* value) const;
    void CreateKey(const std::string& key);
    void SetValue(const std::string& key, const std::string& name, const std::string& value);
    void DeleteValue(const std::string& key, const std::string& name);
    // Removes the key and everything under it.
    void DeleteTree(const std::string& key);
    // Removes the key only when it has neither values nor subkeys.
    void DeleteKeyIfEmpty(const std::string& key);
    // Direct subkeys of a key ("" = the root), by their own names.
    std::vector<std::string> SubKeys(const std::string& key) const;

private:
    struct Key {
        std::string name;  // as written
        std::map<std::string, std::pair<std::string, std::string>> values;  // folded name → (name, value)
    };
    static std::string Fold(const std::string& text);
    static std::string FoldPath(const std::string& key);

    // MayRead's walk from one resolved path up to the root.
    static bool MayReadFrom(const std::string& start, bool isFile, std::string* reason);

    std::string path_;
    std::map<std::string, Key> keys_;  // folded full path → key
};
