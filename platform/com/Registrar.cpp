/*
 * Turns a registration script into edits of the class registry. Parser reads the whole text into a
 * tree of ScriptKey nodes before the registry is touched, so a script it rejects gives
 * E_INVALIDARG and changes nothing. The tree is then walked inside one ClassRegistry::Modify call:
 * Register adds keys from parent to child, and Unregister removes them from child to parent.
 */
#include "platform/com/Registrar.h"

#include "platform/com/ClassRegistry.h"

#include <cctype>
#include <memory>
#include <vector>

namespace {

// NoRemove matters only when unregistering: the key and its own values stay, but its children are
// still processed. ForceRemove clears the whole subtree in both directions, before registering or
// instead of a selective removal.
struct ScriptKey {
    enum class Kind { Normal, NoRemove, ForceRemove } kind = Kind::Normal;
    std::string name;
    bool hasDefault = false;
    std::string defaultValue;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<ScriptKey> children;
};

class Parser {
public:
    Parser(const std::string& text, const std::map<std::string, std::string>& replacements)
        : text_(text), replacements_(replacements)
    {
    }

    // Root name, then its block of keys.
    bool Parse(std::vector<ScriptKey>* keys)
    {
        // The root name is checked and then dropped, so key paths start directly below it. Unlike
        // the keywords inside the block, it must match in exact case.
        std::string root;
        if (!Next(&root))
            return false;
        if (root != "HKCR" && root != "HKEY_CLASSES_ROOT")
            return false;
        std::string brace;
        if (!Next(&brace) || brace != "{")
            return false;
        if (!ParseBlock(keys, nullptr))
            return false;
        std::string rest;
        return !Next(&rest);  // nothing may follow the root block
    }

private:
    // Parses keys (and, inside a key, values) up to the closing brace.
    bool ParseBlock(std::vector<ScriptKey>* keys, ScriptKey* owner)
    {
        for (;;) {
            std::string token;
            if (!Next(&token))
                return false;
            // A quoted '}' is an ordinary key name, which is why the quoted_ flag is tested along
            // with the text.
            if (token == "}" && !quoted_)
                return true;
            // A val entry needs an enclosing key, so one directly under the root fails. A key that
            // is itself called val must be quoted.
            if (!quoted_ && Fold(token) == "val") {
                std::string name, eq, type, value;
                if (!owner || !Next(&name) || !Next(&eq) || eq != "=" || !Next(&type) || Fold(type) != "s" ||
                    !Next(&value) || !quoted_)
                    return false;
                owner->values.emplace_back(name, Expand(value));
                continue;
            }
            ScriptKey key;
            if (!quoted_ && Fold(token) == "noremove") {
                key.kind = ScriptKey::Kind::NoRemove;
                if (!Next(&token))
                    return false;
            } else if (!quoted_ && Fold(token) == "forceremove") {
                key.kind = ScriptKey::Kind::ForceRemove;
                if (!Next(&token))
                    return false;
            }
            key.name = token;
            // Remembers the place just after the name, because the next token may belong to the
            // following key and then has to be read again.
            size_t mark = pos_;
            std::string after;
            if (!Next(&after))
                return false;
            if (after == "=" && !quoted_) {
                std::string type, value;
                if (!Next(&type) || Fold(type) != "s" || !Next(&value) || !quoted_)
                    return false;
                key.hasDefault = true;
                key.defaultValue = Expand(value);
                // The default value is consumed now, so a later rewind must land after it and not
                // at its '='.
                mark = pos_;
                if (!Next(&after))
                    return false;
            }
            if (after == "{" && !quoted_) {
                // The nested block fills this local key with both subkeys and values; it moves
                // into the parent's list only once complete, so the owner pointer stays valid
                // throughout.
                if (!ParseBlock(&key.children, &key))
                    return false;
            } else {
                pos_ = mark;  // not ours: the next key or the closing brace
            }
            keys->push_back(std::move(key));
        }
    }

    // Tokens: braces standing alone, '=', quoted strings ('' is a quote), barewords.
    bool Next(std::string* token)
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        if (pos_ >= text_.size())
            return false;
        token->clear();
        quoted_ = false;
        const char c = text_[pos_];
        // A brace counts as punctuation only before white space or the end of the text. Thus "{ "
        // opens a block, while "{1234}" is read as one bareword and can name a key.
        const bool standsAlone = pos_ + 1 >= text_.size() || std::isspace(static_cast<unsigned char>(text_[pos_ + 1]));
        if ((c == '{' || c == '}' || c == '=') && standsAlone) {
            *token = c;
            ++pos_;
            return true;
        }
        if (c == '\'') {
            quoted_ = true;
            for (++pos_; pos_ < text_.size(); ++pos_) {
                if (text_[pos_] == '\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        *token += '\'';
                        ++pos_;
                        continue;
                    }
                    ++pos_;
                    return true;
                }
                *token += text_[pos_];
            }
            return false;  // unterminated string
        }
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])))
            *token += text_[pos_++];
        return true;
    }

    // Replaces %NAME% in one pass; inserted text is not scanned again. An unknown name stays as
    // written, and its closing '%' may open the next one: if only B is known, as "x", then "%A%B%"
    // becomes "%Ax".
    std::string Expand(const std::string& value) const
    {
        std::string out;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '%') {
                const size_t end = value.find('%', i + 1);
                if (end != std::string::npos) {
                    const auto r = replacements_.find(value.substr(i + 1, end - i - 1));
                    if (r != replacements_.end()) {
                        out += r->second;
                        i = end;
                        continue;
                    }
                }
            }
            out += value[i];
        }
        return out;
    }

    static std::string Fold(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Both are references, so the script and the replacements must outlive the parser.
    const std::string& text_;
    const std::map<std::string, std::string>& replacements_;
    size_t pos_ = 0;
    // Describes the latest token only; each call to Next resets it, so it must be tested before
    // reading on.
    bool quoted_ = false;
};

void Register(ClassRegistry& registry, const std::string& parent, const ScriptKey& key)
{
    const std::string path = parent.empty() ? key.name : parent + "\\" + key.name;
    if (key.kind == ScriptKey::Kind::ForceRemove)
        registry.DeleteTree(path);
    registry.CreateKey(path);
    if (key.hasDefault)
        registry.SetValue(path, "", key.defaultValue);
    for (const auto& [name, value] : key.values)
        registry.SetValue(path, name, value);
    for (const ScriptKey& child : key.children)
        Register(registry, path, child);
}

// Children go first, so that a key left with nothing in it is empty by the time it is checked.
// Values or subkeys the script doesn't list keep their key alive.
void Unregister(ClassRegistry& registry, const std::string& parent, const ScriptKey& key)
{
    const std::string path = parent.empty() ? key.name : parent + "\\" + key.name;
    if (key.kind == ScriptKey::Kind::ForceRemove) {
        registry.DeleteTree(path);
        return;
    }
    for (const ScriptKey& child : key.children)
        Unregister(registry, path, child);
    if (key.kind == ScriptKey::Kind::NoRemove)
        return;
    if (key.hasDefault)
        registry.DeleteValue(path, "");
    for (const auto& value : key.values)
        registry.DeleteValue(path, value.first);
    registry.DeleteKeyIfEmpty(path);
}

}  // namespace

HRESULT RunRegistryScript(const std::string& script, const std::map<std::string, std::string>& replacements,
                          bool registering, const std::string& registryPath)
{
    std::vector<ScriptKey> keys;
    Parser parser(script, replacements);
    if (!parser.Parse(&keys))
        return E_INVALIDARG;
    return ClassRegistry::Modify(registryPath, [&](ClassRegistry& registry) {
        for (const ScriptKey& key : keys) {
            if (registering)
                Register(registry, "", key);
            else
                Unregister(registry, "", key);
        }
        return S_OK;
    });
}
