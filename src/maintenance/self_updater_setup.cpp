#include "self_updater.h"

#include "module_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

namespace kelvrik {

// The side of the self-update that the new program runs in "setup" mode: copying itself and its
// modules over the installed ones and starting the result. It needs no network and no archive.

namespace {

constexpr qint64 kCopyBlockSize = 64 * 1024;
const QString kSetupMode = QStringLiteral("setup");
const QString kPreviousSuffix = QStringLiteral("_previous");

using Replacement = QPair<QString, QString>; // from, to

// The modules beside `source` and where the installed program finds its modules, then the
// program itself: the program comes last, so that it never starts beside older modules.
QList<Replacement> replacements(const QString& source, const QString& dest) {
    const QDir sourceFolder = QFileInfo(source).absoluteDir();
    const QDir modulesFolder(ModuleLoader::moduleFolder(QFileInfo(dest).absolutePath()));
    QList<Replacement> files;
    for (const QString& module : ModuleLoader::moduleFiles()) {
        if (QFileInfo::exists(sourceFolder.filePath(module)))
            files.append({sourceFolder.filePath(module), modulesFolder.filePath(module)});
    }
    files.append({source, dest});
    return files;
}

// Copies every file over its target, keeping the target's "_previous" copy first. When one
// fails, the targets already replaced get their previous copies back.
bool replaceAll(const QList<Replacement>& files, const SelfUpdater::CopyFile& copyFile) {
    qsizetype replaced = 0;
    for (; replaced < files.size(); ++replaced) {
        const auto& [from, to] = files[replaced];
        if (QFileInfo::exists(to) && !copyFile(to, SelfUpdater::previousName(to)))
            break;
        if (!copyFile(from, to))
            break;
    }
    if (replaced == files.size())
        return true;
    for (qsizetype i = 0; i < replaced; ++i)
        copyFile(SelfUpdater::previousName(files[i].second), files[i].second);
    return false;
}

} // namespace

QString SelfUpdater::previousName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden file's name, not an extension.
    if (dot <= 0)
        return path + kPreviousSuffix;
    const qsizetype extensionStart = path.size() - (name.size() - dot);
    return path.left(extensionStart) + kPreviousSuffix + path.mid(extensionStart);
}

bool SelfUpdater::mayReplace(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile() || !file.isWritable())
        return false;
    return QFileInfo(file.absolutePath()).isWritable();
}

bool SelfUpdater::copyReplacing(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QFileDevice::Permissions permissions =
        QFileInfo::exists(to) ? QFile::permissions(to) : source.permissions();
    if ((permissions | source.permissions()) & QFileDevice::ExeOwner)
        permissions |= QFileDevice::ExeOwner;

    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray block = source.read(kCopyBlockSize);
        if (block.isEmpty() || target.write(block) != block.size()) {
            target.cancelWriting();
            return false;
        }
    }
    target.setPermissions(permissions);
    return target.commit();
}

bool SelfUpdater::copyMe(const QString& source, const QString& dest, int attempts, int pauseMs,
                         const CopyFile& copyFile) {
    if (!mayReplace(dest) || !copyFile)
        return false;
    const QList<Replacement> files = replacements(source, dest);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        // Each installed file is replaced only once its previous copy is safe.
        if (replaceAll(files, copyFile))
            return true;
    }
    return false;
}

bool SelfUpdater::hasModulesBeside(const QString& program) {
    const QDir folder = QFileInfo(program).absoluteDir();
    for (const QString& module : ModuleLoader::moduleFiles()) {
        if (!QFileInfo(folder.filePath(module)).isFile())
            return false;
    }
    return true;
}

bool SelfUpdater::startMe(const QString& location, int pauseMs) {
    QThread::msleep(static_cast<unsigned long>(pauseMs));
    const QFileInfo program(location);
    if (!program.isFile())
        return false;
    return QProcess::startDetached(program.absoluteFilePath(), {});
}

QStringList SelfUpdater::startCommand(const QString& program, const QStringList& arguments,
                                      bool mayReplaceInstalled) {
    QStringList command;
    if (!mayReplaceInstalled)
        command.append(QStringLiteral("pkexec"));
    command.append(program);
    command.append(arguments);
    return command;
}

bool SelfUpdater::startElevatedIfNeeded(const QString& program, const QStringList& arguments,
                                        const QString& installedProgram) {
    QStringList command = startCommand(program, arguments, mayReplace(installedProgram));
    const QString executable = command.takeFirst();
    return QProcess::startDetached(executable, command);
}

QStringList SelfUpdater::setupArguments(const QString& runningProgram) {
    return {kSetupMode, runningProgram};
}

} // namespace kelvrik
