/*
 * Finds a module's shared library in one of two folders, checks who owns and may write it, opens
 * it and hands out its table of functions. functionsOf is the way in for the running program: it
 * works out the program's folder and owner, passes them to load, and remembers the outcome. load
 * keeps no state of its own and reports a refusal as text in its result.
 */
#include "module_loader.h"

#include "build_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvrik {

namespace {

const QString kSuffix = QStringLiteral(".so");
const char* const kModules[] = {"kelvrik-window", "kelvrik-poppler", "kelvrik-pictures"};

// Why `path` may not be loaded from, or nothing: it must belong to `owner` or root, and neither
// its group nor others may write it.
QString unsafeBecause(const QString& path, uid_t owner) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return path + QStringLiteral(" cannot be examined");
    if (status.st_uid != owner && status.st_uid != 0)
        return path + QStringLiteral(" belongs to another user");
    // Mode 0755 passes; 0775 is refused, as its group-write bit is set.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return path + QStringLiteral(" may be changed by other users");
    return {};
}

QString programPath() {
    // Links are resolved, so a program started through a link still looks for modules beside its
    // real file.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QStringList ModuleLoader::moduleFiles() {
    QStringList files;
    for (const char* module : kModules)
        files.append(fileName(QString::fromLatin1(module)));
    return files;
}

QString ModuleLoader::fileName(const QString& module) {
    return module + kSuffix;
}

QStringList ModuleLoader::folders(const QString& programFolder) {
    const QDir program(programFolder);
    // For /opt/k/bin this gives /opt/k/bin and /opt/k/lib/kelvrik. cleanPath works on the text
    // alone, so neither folder need exist.
    return {QDir::cleanPath(program.absolutePath()),
            QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../lib/kelvrik")))};
}

QString ModuleLoader::moduleFolder(const QString& programFolder) {
    const QStringList candidates = folders(programFolder);
    for (const QString& folder : candidates) {
        for (const QString& file : moduleFiles()) {
            if (QFileInfo::exists(QDir(folder).filePath(file)))
                return folder;
        }
    }
    return candidates.first();
}

ModuleLoader::Result ModuleLoader::load(const QString& module, const QStringList& folders,
                                        uid_t owner, const char* buildIdentity) {
    Result result;
    QString found;
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(fileName(module));
        if (QFileInfo::exists(candidate)) {
            // The first folder holding the file decides: if that file is refused below, the later
            // folders are not tried.
            found = candidate;
            break;
        }
    }
    if (found.isEmpty()) {
        result.error = QStringLiteral("not found in %1").arg(folders.join(QStringLiteral(" or ")));
        return result;
    }
    // The real file and folder are checked, and the real file is loaded, so that a link cannot
    // point elsewhere after the check.
    const QFileInfo file(QFileInfo(found).canonicalFilePath());
    for (const QString& path : {file.absolutePath(), file.filePath()}) {
        result.error = unsafeBecause(path, owner);
        if (!result.error.isEmpty())
            return result;
    }
    // RTLD_NOW resolves the library's functions here, so a missing one gives an error now instead
    // of ending the program at a later call. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded afterwards.
    void* handle = ::dlopen(QFile::encodeName(file.filePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        result.error = QString::fromLocal8Bit(::dlerror());
        return result;
    }
    const auto entry = reinterpret_cast<const ModuleEntry* (*)()>(::dlsym(handle, kEntryName));
    const ModuleEntry* moduleEntry = entry ? entry() : nullptr;
    if (moduleEntry == nullptr) {
        result.error = file.filePath() + QStringLiteral(" is not a Kelvrik module");
    } else if (std::strcmp(moduleEntry->buildIdentity, buildIdentity) != 0) {
        result.error = file.filePath() + QStringLiteral(" comes from another build of Kelvrik");
    } else {
        // This path leaves the handle open, since closing it could unmap the table and the
        // functions it points to.
        result.functions = moduleEntry->functions;
        return result;
    }
    ::dlclose(handle);
    return result;
}

const void* ModuleLoader::functionsOf(const QString& module) {
    static std::mutex loading;
    // Failures are kept too, as null, so a module that could not be loaded is neither tried nor
    // reported again. The lock is held through the whole load, so threads asking at once open the
    // file a single time.
    static QHash<QString, const void*> loaded;
    const std::lock_guard<std::mutex> lock(loading);
    const auto known = loaded.constFind(module);
    if (known != loaded.constEnd())
        return known.value();
    const QString program = programPath();
    struct stat status {};
    const uid_t owner =
        ::stat(QFile::encodeName(program).constData(), &status) == 0 ? status.st_uid : ::getuid();
    const Result result =
        load(module, folders(QFileInfo(program).absolutePath()), owner, kBuildIdentity);
    if (!result.functions)
        std::fprintf(stderr, "kelvrik: cannot load %s: %s\n", qPrintable(fileName(module)),
                     qPrintable(result.error));
    loaded.insert(module, result.functions);
    return result.functions;
}

} // namespace kelvrik
