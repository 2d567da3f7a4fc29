#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace kelvrik {

// What every module hands the program: the build it comes from and its own table of functions.
struct ModuleEntry {
    const char* buildIdentity;
    const void* functions;
};

// Every module defines this one C function; the loader looks it up by kEntryName.
extern "C" const ModuleEntry* kelvrikModule();

// Loads the program's modules (kelvrik-window.so, kelvrik-poppler.so, kelvrik-pictures.so): the
// parts a quiet conversion seldom needs, kept out of the program so that it starts quickly.
// A module is only taken from the program's own folder or from ../lib/kelvrik beside it, only
// when neither the file nor its folder can be changed by anyone but the program's owner (or
// root), and only when it was built together with the program. Loaded modules stay loaded.
class ModuleLoader {
public:
    static constexpr char kEntryName[] = "kelvrikModule";

    // The file names of all modules, e.g. "kelvrik-poppler.so".
    static QStringList moduleFiles();
    // "kelvrik-poppler" → "kelvrik-poppler.so".
    static QString fileName(const QString& module);

    // Where modules are looked for, in this order: the program's folder, then ../lib/kelvrik.
    static QStringList folders(const QString& programFolder);
    // The first of folders(programFolder) that holds one of the modules; the program's folder
    // when none does. An update puts the new modules there.
    static QString moduleFolder(const QString& programFolder);

    struct Result {
        const void* functions = nullptr; // the module's table; nullptr when refused
        QString error;                   // why it was refused
    };

    // Loads `module` from the first of `folders` holding its file, when that file and its folder
    // belong to `owner` or root and no one else may write them, and its entry names
    // `buildIdentity`. Each call opens the file again: use it once per module.
    static Result load(const QString& module, const QStringList& folders, uid_t owner,
                       const char* buildIdentity);

    // The module's table for this program, loaded on the first call; nullptr when it cannot be
    // loaded, after "kelvrik: cannot load <file>: <reason>" on stderr. Safe from any thread.
    static const void* functionsOf(const QString& module);
};

} // namespace kelvrik
