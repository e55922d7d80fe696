#pragma once
// The file dialogs for window tests: answers from a list (empty = cancelled) and records what was
// asked. Installs itself for its lifetime.
#include "app/seams/FileDialogs.h"

#include <QStringList>

// Answers the file dialogs from a list and records what was asked.
struct TScriptedDialogs : IFileDialogs {
  TScriptedDialogs() = default;
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;
  QStringList answers;
  QStringList asked;
  IFileDialogs* previous = InstallFileDialogs(this);
  ~TScriptedDialogs() override { InstallFileDialogs(previous); }
  QString Next() { return answers.isEmpty() ? QString() : answers.takeFirst(); }
  QString OpenFile(QWidget*, const QString& filter, int&, const QString& start, const QString&) override {
    asked << QStringLiteral("open ") + filter + QStringLiteral(" at ") + start;
    return Next();
  }
  QString SaveFile(QWidget*, const QString& filter, int&, const QString&, const QString&) override {
    asked << QStringLiteral("save ") + filter;
    return Next();
  }
  QString BrowseFolder(QWidget*, const QString& start, const QString&) override {
    asked << QStringLiteral("folder at ") + start;
    return Next();
  }
};
