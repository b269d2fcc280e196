#pragma once
// A fixture whose tests share one fresh database, created once per suite.
#include <gtest/gtest.h>

#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "data/TdmPrinc.h"

namespace quarvo::test {

class SuiteDatabaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inst = new TempInstall;
    dialogos = new RecordingDialogService;
    dm = new TdmPrinc(inst->Dir());
    MostrarFalhasInicio(dm->DataModuleCreate(), *dialogos);
  }
  static void TearDownTestSuite() {
    delete dm;
    delete dialogos;
    delete inst;
  }
  static inline TempInstall* inst;
  static inline RecordingDialogService* dialogos;
  static inline TdmPrinc* dm;
};

}  // namespace quarvo::test
