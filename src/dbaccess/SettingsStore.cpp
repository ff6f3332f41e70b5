#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

static QString& folderOverride() {
  static QString f;
  return f;
}

void SettingsStore::setFolder(const QString& folder) { folderOverride() = folder; }

QString SettingsStore::folder() {
  if (!folderOverride().isEmpty()) return folderOverride();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString SettingsStore::fileFor(const QString& key) {
  QString k = key;
  k.replace('\\', '/');
  while (k.startsWith('/')) k.remove(0, 1);
  if (k.isEmpty()) k = "quillmark";
  return folder() + '/' + k.toLower() + ".ini";
}

bool SettingsStore::readable(const QString& file) {
  const QFileInfo info(file);
  if (!info.exists() || info.isFile()) return true;
  // A FIFO or a device would never end (or never start) a read.
  qWarning("The settings file %s is not a regular file: it is not read or written.", qPrintable(file));
  return false;
}

std::unique_ptr<QSettings> SettingsStore::open(const QString& key) {
  const QString file = fileFor(key);
  if (!readable(file)) return nullptr;
  QDir().mkpath(QFileInfo(file).absolutePath());
  if (!QFile::exists(file)) {
    // Create it empty and private before anything is written into it.
    QFile f(file);
    if (f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) f.close();
  }
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

void SettingsStore::protect(QSettings& settings) {
  settings.sync();
  QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
