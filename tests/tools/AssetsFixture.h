// A scratch folder holding what one builder of the demo set wrote, built
// once per test program.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Text16.h"
#include "tests/support/TestSupport.h"

template <bool (*Build)(const std::string&)>
class BuiltAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testsupport::TempDir>();
    built_ = Build(dir_->path());
  }
  static void TearDownTestSuite() { dir_.reset(); }
  // The native path of a file named as the lists name it.
  static std::string File(const std::u16string& name) { return dir_->path() + text16::ToNativePath(name.c_str()); }
  static inline std::unique_ptr<testsupport::TempDir> dir_;
  static inline bool built_ = false;
};
