/*
 * Declares a QtTest case class; QTest::qExec runs each private slot as a test.
 */
#pragma once
#include <QObject>

class ProgramaAtualizacao : public QObject {
  Q_OBJECT
 private slots:
  void newerReleaseHandsOverToTheLauncher();
  /* QtTest calls this first to supply data rows for the same-named test below. */
  void signalEndsTheProgramCleanly_data();
  void signalEndsTheProgramCleanly();
  void realLauncherInstallsASignedRelease();
  void refusedReleaseRestartsTheOldProgram();
};
