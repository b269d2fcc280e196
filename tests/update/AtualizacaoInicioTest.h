/*
 * Qt Test case for the start-up update check; each *_data slot supplies the rows for the slot of
 * the same name without that suffix.
 */
#pragma once
#include <QObject>

class AtualizacaoInicio : public QObject {
  Q_OBJECT
 private slots:
  void startup_data();
  void startup();
  void versionRequest();
  void unreachableHostOpensTheWindow_data();
  void unreachableHostOpensTheWindow();
  void httpsVerifiesTheServer();
  void launcherThatCannotStartKeepsTheProgramRunning();
  void refusedVersionIsNotOfferedAgain();
  void packagedProgramOnlyTellsOfANewerVersion_data();
  void packagedProgramOnlyTellsOfANewerVersion();
  void commandListFormat_data();
  void commandListFormat();
};
