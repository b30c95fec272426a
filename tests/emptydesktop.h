// A test program sees a desktop of its own, without applications, unless a
// test makes some (ScratchDesktop, before GIO's first lookup): the programs
// the machine has installed would otherwise be offered as suggestions for
// every document whose list is empty.
#pragma once

#include "scratchdesktop.h"

#include <gtest/gtest.h>

#include <memory>

class EmptyDesktop : public ::testing::Environment {
public:
  void SetUp() override { desktop_ = std::make_unique<ScratchDesktop>(); }
  void TearDown() override { desktop_.reset(); }

private:
  std::unique_ptr<ScratchDesktop> desktop_;
};

inline ::testing::Environment *const kEmptyDesktop =
    ::testing::AddGlobalTestEnvironment(new EmptyDesktop);
