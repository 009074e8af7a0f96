#pragma once
// twDeclManager: declaration types, the folders their files are read from, and the
// declarations themselves. A declaration is split out of its file when the folder
// is registered and parsed by its type's object on the first lookup; one whose
// text does not parse is reported with its file and line and then behaves as the
// type's default.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/host_decls.h"
#include "api/host_filesystem.h"

class twConsole;
class twDeclRecord;

class twDeclManager : public HostDeclManager {
public:
    twDeclManager(twConsole& console, HostFileSystem& files);
    // Unregisters every type still registered, freeing its declarations.
    ~twDeclManager() override;
    twDeclManager(const twDeclManager&) = delete;
    twDeclManager& operator=(const twDeclManager&) = delete;

    int RegisterDeclType(veDeclType* type) override;
    void RegisterDeclFolder(const char* folder, const char* extension, int defaultType) override;
    int GetDeclTypeFromName(const char* typeName) override;
    void Reload(bool force, bool verbose) override;
    veDecl* FindDecl(int type, const char* name, bool makeDefault) override;
    veDecl* DeclByIndex(int type, int index) override;
    int GetNumDecls(int type) override;
    const char* DeclNameByIndex(int type, int index) override;
    void UnregisterDeclFolder(const char* folder, const char* extension) override;
    void UnregisterDeclType(veDeclType* type) override;

private:
    struct TypeSlot {
        veDeclType* type;
        std::vector<std::unique_ptr<twDeclRecord>> decls;
        std::unordered_map<std::string, twDeclRecord*> byName;  // lower-case names
    };
    struct Folder {
        std::string folder;
        std::string extension;
        int defaultType;
    };

    TypeSlot* Slot(int type);
    twDeclRecord* NewRecord(int type, const std::string& name);
    // Reads the folder's files that are new or changed (all with force) into their
    // declarations; `listed` collects every file found.
    void ReadFolder(const Folder& folder, bool force, bool verbose, std::vector<twDeclRecord*>& changed,
                    std::set<std::string>* listed);
    void MergeFile(const std::string& fileName, const std::string& text, int defaultType,
                   std::vector<twDeclRecord*>& changed);
    void MakeDefault(twDeclRecord& record);
    void ForgetFiles(const Folder& folder);
    void EnsureParsed(twDeclRecord& record);
    void Parse(twDeclRecord& record);
    [[nodiscard]] bool CallParse(twDeclRecord& record, const std::string& text);
    void ParseAgain(const std::vector<twDeclRecord*>& changed);

    twConsole& console;
    HostFileSystem& files;
    std::vector<std::unique_ptr<TypeSlot>> types;  // null where a type was unregistered
    std::vector<Folder> folders;
    std::map<std::string, std::string> fileTexts;  // the text last read of every file
};
