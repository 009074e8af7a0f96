/*
 * Keeps declarations by type: reading a folder splits its files into records, and a record's text
 * is parsed when a lookup first asks for it. Registering a folder or reloading passes file text
 * through MergeFile, which updates records and gathers those whose text changed; ParseAgain then
 * parses the ones already in use. FindDecl and DeclByIndex go through EnsureParsed and hand out
 * the type's object, whose base is the record. A type must be registered before its folder.
 * Records stay until their type is unregistered, so objects and indices survive reloads.
 */
#include "host/decls/decl_manager.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "host/console.h"
#include "host/decls/decl_reader.h"
#include "lib/ve_exception.h"

// The host's record of one declaration; the declaration object forwards to it.
class twDeclRecord : public veDecl {
public:
    const char* GetName() const override { return name.c_str(); }
    int GetType() const override { return type; }
    int GetIndex() const override { return index; }
    const char* GetFileName() const override { return fileName.c_str(); }
    int GetLineNum() const override { return line; }
    const char* GetText() const override { return text.c_str(); }
    int GetTextLength() const override { return int(text.size()); }
    bool IsDefault() const override { return madeDefault || failed; }
    // What a type that defines none of these gets: an empty declaration.
    const char* DefaultDefinition() const override { return "{\n}\n"; }
    bool Parse(const char*, int) override { return true; }
    void FreeData() override {}

    std::string name;
    int type = -1;
    int index = -1;
    std::string fileName;  // empty when no file defines the declaration
    int line = 0;
    std::string text;
    bool madeDefault = false;  // the text is the default definition: no file defines it
    bool failed = false;       // the file's text did not parse
    bool parsed = false;
    veDecl* object = nullptr;  // made by the type
};

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && Lower(text.substr(text.size() - suffix.size())) == Lower(suffix);
}

std::string JoinPath(const std::string& folder, const std::string& file) {
    return folder.empty() ? file : folder + "/" + file;
}

}  // namespace

twDeclManager::twDeclManager(twConsole& console, HostFileSystem& files) : console(console), files(files) {}

twDeclManager::~twDeclManager() {
    for (auto& slot : types)
        if (slot) UnregisterDeclType(slot->type);
}

twDeclManager::TypeSlot* twDeclManager::Slot(int type) {
    return type >= 0 && type < int(types.size()) ? types[size_t(type)].get() : nullptr;
}

int twDeclManager::RegisterDeclType(veDeclType* type) {
    if (!type) return -1;
    if (GetDeclTypeFromName(type->GetName()) >= 0) {
        console.Warning("declaration type '%s' is already registered", type->GetName());
        return -1;
    }
    // A freed slot is reused while live types keep their indices, which their records store: with
    // types 0, 1 and 2 and 1 unregistered, the next type gets 1. The index is taken before
    // emplace_back, which may invalidate the iterator.
    auto freeSlot = std::find(types.begin(), types.end(), nullptr);
    int index = int(freeSlot - types.begin());
    if (freeSlot == types.end()) types.emplace_back();
    types[size_t(index)] = std::make_unique<TypeSlot>(TypeSlot{type, {}, {}});
    type->SetTypeIndex(index);
    return index;
}

int twDeclManager::GetDeclTypeFromName(const char* typeName) {
    std::string wanted = Lower(typeName ? typeName : "");
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i] && Lower(types[i]->type->GetName()) == wanted) return int(i);
    return -1;
}

void twDeclManager::UnregisterDeclType(veDeclType* type) {
    auto slot = std::find_if(types.begin(), types.end(), [type](const auto& s) { return s && s->type == type; });
    if (slot == types.end()) return;
    int index = int(slot - types.begin());
    // The objects go back to their type while the records still exist, since each object's base
    // points at its record; the reset below destroys the records.
    for (auto& record : (*slot)->decls) {
        if (record->parsed) record->object->FreeData();
        type->FreeDecl(record->object);
    }
    // Folders read into this type would hand their declarations to whatever type takes the index next.
    for (const Folder& folder : folders)
        if (folder.defaultType == index) ForgetFiles(folder);
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [index](const Folder& folder) { return folder.defaultType == index; }),
                  folders.end());
    slot->reset();
    type->SetTypeIndex(-1);
}

void twDeclManager::RegisterDeclFolder(const char* folderName, const char* extension, int defaultType) {
    Folder folder{folderName ? folderName : "", extension ? extension : "", defaultType};
    if (!Slot(defaultType)) {
        console.Warning("declaration folder '%s' (%s) names no registered type (%d)", folder.folder.c_str(),
                        folder.extension.c_str(), defaultType);
        return;
    }
    for (const Folder& known : folders)
        if (known.folder == folder.folder && Lower(known.extension) == Lower(folder.extension)) return;
    folders.push_back(folder);
    std::vector<twDeclRecord*> changed;
    ReadFolder(folder, false, false, changed, nullptr);
    ParseAgain(changed);
}

// The folder's declarations stay and can still be looked up. Dropping the remembered texts keeps
// Reload from treating the files as deleted, and lets a later registration read them afresh.
void twDeclManager::UnregisterDeclFolder(const char* folderName, const char* extension) {
    std::string name = folderName ? folderName : "";
    std::string suffix = Lower(extension ? extension : "");
    auto found = std::find_if(folders.begin(), folders.end(), [&](const Folder& folder) {
        return folder.folder == name && Lower(folder.extension) == suffix;
    });
    if (found == folders.end()) return;
    ForgetFiles(*found);
    folders.erase(found);
}

void twDeclManager::ForgetFiles(const Folder& folder) {
    std::string prefix = JoinPath(folder.folder, "");
    for (auto it = fileTexts.begin(); it != fileTexts.end();) {
        // The slash in the prefix keeps folders apart: "tables/" matches "tables/a.table" but not
        // "tables2/a.table". An empty folder gives an empty prefix, so the extension alone
        // decides.
        bool inFolder = it->first.compare(0, prefix.size(), prefix) == 0 && EndsWith(it->first, folder.extension);
        it = inFolder ? fileTexts.erase(it) : std::next(it);
    }
}

void twDeclManager::ReadFolder(const Folder& folder, bool force, bool verbose, std::vector<twDeclRecord*>& changed,
                               std::set<std::string>* listed) {
    veFileList* list = files.ListFiles(folder.folder.c_str(), folder.extension.c_str());
    for (int i = 0; i < list->GetNumFiles(); ++i) {
        std::string fileName = JoinPath(folder.folder, list->GetFile(i));
        void* buffer = nullptr;
        int length = files.ReadFile(fileName.c_str(), &buffer, nullptr);
        if (length < 0) {
            console.Warning("could not read declaration file '%s'", fileName.c_str());
            continue;
        }
        std::string text(static_cast<const char*>(buffer), size_t(length));
        files.FreeFile(buffer);
        if (listed) listed->insert(fileName);
        auto known = fileTexts.find(fileName);
        // Unchanged text is skipped unless forced. The file is already in listed by now, or Reload
        // would take it for deleted.
        if (known != fileTexts.end() && known->second == text && !force) continue;
        if (verbose) console.Printf("reading %s\n", fileName.c_str());
        MergeFile(fileName, text, folder.defaultType, changed);
    }
    files.FreeFileList(list);
}

// The type must be a registered index, as the slot is used unchecked. The new record is unparsed
// and its index is its position in decls; records are not removed one by one, so that index holds
// until the type is unregistered.
twDeclRecord* twDeclManager::NewRecord(int type, const std::string& name) {
    TypeSlot& slot = *Slot(type);
    veDecl* object = slot.type->AllocDecl();
    if (!object) {
        console.Warning("declaration type '%s' made no object for '%s'", slot.type->GetName(), name.c_str());
        return nullptr;
    }
    auto record = std::make_unique<twDeclRecord>();
    record->name = name;
    record->type = type;
    record->index = int(slot.decls.size());
    record->object = object;
    object->base = record.get();
    slot.byName[Lower(name)] = record.get();
    slot.decls.push_back(std::move(record));
    return slot.decls.back().get();
}

void twDeclManager::MergeFile(const std::string& fileName, const std::string& text, int defaultType,
                              std::vector<twDeclRecord*>& changed) {
    fileTexts[fileName] = text;
    std::vector<twDeclReadError> errors;
    std::vector<twDeclEntry> entries = ReadDeclFile(text.data(), text.size(), errors);
    for (const twDeclReadError& error : errors)
        console.Warning("%s(%d): %s", fileName.c_str(), error.line, error.message.c_str());

    std::set<twDeclRecord*> present;
    for (const twDeclEntry& entry : entries) {
        int type = entry.typeWord.empty() ? defaultType : GetDeclTypeFromName(entry.typeWord.c_str());
        if (!Slot(type)) {
            console.Warning("%s(%d): unknown declaration type '%s'", fileName.c_str(), entry.line,
                            entry.typeWord.c_str());
            continue;
        }
        TypeSlot& slot = *Slot(type);
        auto found = slot.byName.find(Lower(entry.name));
        twDeclRecord* record = found == slot.byName.end() ? NewRecord(type, entry.name) : found->second;
        if (!record) continue;
        bool fresh = found == slot.byName.end();
        // The first definition wins. A name is refused if this file already defined it in this
        // pass or another file owns it: with x read from a.table, an x in b.table draws the
        // warning. A made default has no file, so any file may take it over.
        if (!fresh && (present.count(record) || (!record->madeDefault && record->fileName != fileName))) {
            console.Warning("%s(%d): %s '%s' is already defined in %s(%d); this one is ignored", fileName.c_str(),
                            entry.line, slot.type->GetName(), entry.name.c_str(), record->fileName.c_str(),
                            record->line);
            continue;
        }
        present.insert(record);
        // Compared before the fields are overwritten. A declaration that merely moved gets its new
        // line number without being parsed again, and a fresh one waits for its first lookup.
        bool textChanged = record->madeDefault || record->text != entry.text;
        record->fileName = fileName;
        record->line = entry.line;
        record->text = entry.text;
        record->madeDefault = false;
        if (textChanged && !fresh) changed.push_back(record);
    }
    // Declarations the file no longer holds fall back to their default.
    for (auto& slot : types) {
        if (!slot) continue;
        // Every type is searched, because a type word lets a file hold declarations of types other
        // than its folder's. The record is kept, so pointers to its object stay good.
        for (auto& record : slot->decls)
            if (record->fileName == fileName && !present.count(record.get())) {
                MakeDefault(*record);
                changed.push_back(record.get());
            }
    }
}

// Builds text of the same shape as a file's: a record named fog gets "fog " and then the type's
// definition. Parsing is left to the caller or to the first lookup.
void twDeclManager::MakeDefault(twDeclRecord& record) {
    record.fileName.clear();
    record.line = 0;
    record.madeDefault = true;
    record.text = record.name + " " + record.object->DefaultDefinition();
}

void twDeclManager::Reload(bool force, bool verbose) {
    std::vector<twDeclRecord*> changed;
    std::set<std::string> listed;
    for (const Folder& folder : folders) ReadFolder(folder, force, verbose, changed, &listed);
    std::vector<std::string> gone;
    for (const auto& file : fileTexts)
        if (!listed.count(file.first)) gone.push_back(file.first);
    for (const std::string& fileName : gone) {
        // Empty text yields no entries, so the file's records fall back to their defaults and the
        // type -1 is not used. MergeFile stores the empty text under the name, hence the erase
        // after it.
        MergeFile(fileName, "", -1, changed);
        fileTexts.erase(fileName);
    }
    if (force)
        for (auto& slot : types)
            if (slot)
                for (auto& record : slot->decls)
                    if (std::find(changed.begin(), changed.end(), record.get()) == changed.end())
                        changed.push_back(record.get());
    // Parsing waits until all files are merged, so a declaration first looked up during a parse is
    // read from its new text.
    ParseAgain(changed);
}

void twDeclManager::ParseAgain(const std::vector<twDeclRecord*>& changed) {
    for (twDeclRecord* record : changed) {
        // A record not yet looked up needs nothing here, as its first lookup parses the current
        // text. For the others DeclChanged comes last, when the same object holds its new data.
        if (!record->parsed) continue;
        Parse(*record);
        Slot(record->type)->type->DeclChanged(record->object);
    }
}

// makeDefault governs creation alone: a default made earlier is returned even when it is false.
// Null means a bad type, an empty name, an unknown name that may not be made up, or a type that
// made no object.
veDecl* twDeclManager::FindDecl(int type, const char* name, bool makeDefault) {
    TypeSlot* slot = Slot(type);
    if (!slot || !name || !name[0]) return nullptr;
    auto found = slot->byName.find(Lower(name));
    twDeclRecord* record = found != slot->byName.end() ? found->second : nullptr;
    if (!record) {
        if (!makeDefault || !slot->type->MakesDefaults()) return nullptr;
        record = NewRecord(type, name);
        if (!record) return nullptr;
        MakeDefault(*record);
    }
    EnsureParsed(*record);
    return record->object;
}

veDecl* twDeclManager::DeclByIndex(int type, int index) {
    TypeSlot* slot = Slot(type);
    if (!slot || index < 0 || index >= int(slot->decls.size())) return nullptr;
    twDeclRecord& record = *slot->decls[size_t(index)];
    EnsureParsed(record);
    return record.object;
}

int twDeclManager::GetNumDecls(int type) {
    TypeSlot* slot = Slot(type);
    return slot ? int(slot->decls.size()) : 0;
}

const char* twDeclManager::DeclNameByIndex(int type, int index) {
    TypeSlot* slot = Slot(type);
    if (!slot || index < 0 || index >= int(slot->decls.size())) return nullptr;
    const twDeclRecord& record = *slot->decls[size_t(index)];
    // Made defaults still count in GetNumDecls, so a caller walking the indices must expect null
    // among the names. Unlike DeclByIndex, this does not parse.
    return record.madeDefault ? nullptr : record.name.c_str();
}

void twDeclManager::EnsureParsed(twDeclRecord& record) {
    if (record.parsed) return;
    Parse(record);
}

void twDeclManager::Parse(twDeclRecord& record) {
    // Set before the object parses, so a lookup of this same declaration from within its own parse
    // returns the object as it stands instead of recursing.
    record.parsed = true;
    record.failed = false;
    if (!record.madeDefault) {
        // Parsing may add to what the object holds, as twMaterial does with its stages, so old
        // data must go first or a reload would double it.
        record.object->FreeData();
        if (CallParse(record, record.text)) return;
        console.Warning("%s(%d): %s '%s' does not parse; it behaves as its default", record.fileName.c_str(),
                        record.line, Slot(record.type)->type->GetName(), record.name.c_str());
        record.failed = true;
    }
    // Clears whatever a failed parse left half built. After a failure the record keeps the file's
    // text and line, while its object holds the default's data and IsDefault is true.
    record.object->FreeData();
    std::string defaultText = record.name + " " + record.object->DefaultDefinition();
    if (!CallParse(record, defaultText))
        console.Warning("the default definition of %s '%s' does not parse", Slot(record.type)->type->GetName(),
                        record.name.c_str());
}

// Turns the two exception types into a warning and false, so a parser that throws falls back to
// the default just like one that returns false. Other exceptions pass through.
bool twDeclManager::CallParse(twDeclRecord& record, const std::string& text) {
    try {
        return record.object->Parse(text.c_str(), int(text.size()));
    } catch (const twCommandError& error) {
        console.Warning("%s", error.message.c_str());
    } catch (const veException& error) {
        console.Warning("%s", error.GetError());
    }
    return false;
}
