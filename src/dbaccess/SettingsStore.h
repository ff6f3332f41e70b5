// The per-user settings store. A registry-style key such as "Software\Corvenna\Quillmark"
// maps to the INI file <folder>/software/corvenna/quillmark.ini (lower-cased, as key names
// are case-insensitive), where folder is the user's
// configuration folder (QStandardPaths::GenericConfigLocation, usually ~/.config); the file is
// kept readable and writable by its owner only (mode 0600). Key names are case-insensitive.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

class SettingsStore {
public:
  // Null (with a warning) when the file exists but is not a regular file.
  static std::unique_ptr<QSettings> open(const QString& key);
  // False, with a warning, for an existing path that is not a regular file (a FIFO, a folder).
  static bool readable(const QString& file);
  static QString fileFor(const QString& key);
  // Restricts the file to its owner; call after writing.
  static void protect(QSettings& settings);
  // Folder that holds the files; empty restores the user's configuration folder. Tests point
  // it at a temporary folder.
  static void setFolder(const QString& folder);
  static QString folder();
};
