// xvfb_suite.h — one real X server shared by every test of a suite.
//
//   class MyTest : public EndToEnd::XvfbSuite<640, 480> {   // Xvfb at 640 x 480 x 24
//     void SetUp() override { ASSERT_NE(server_, nullptr); ... *server_ ... }
//   };
//
// The server starts before the suite's first test and ends after its last; server_ is null when
// it could not start. A fixture that is itself a template names it with `using`.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/xvfb_fixture.h"

namespace EndToEnd {

template <int Width, int Height>
class XvfbSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new XvfbServer(Width, Height); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  inline static XvfbServer* server_ = nullptr;
};

}  // namespace EndToEnd
