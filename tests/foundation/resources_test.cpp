/*
 * Tests Resources lookups against a small module made in the test: data found by number or name
 * under a kind, errors for missing entries, the string table's escapes and growing buffer, and the
 * table checker's per-line report. The fixture installs its module with SetInstance and restores
 * the program's own module in TearDown, so later tests see the real resources again.
 */
#include "foundation/resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

const uint8_t kClip[] = {1, 2, 3};
const uint8_t kTable[] = {9, 8};
const uint8_t kBitmap[] = {'B', 'M'};
// Each entry is kind, name, bytes and size. The icons entry reuses kClip with size 1, so size
// comes from the entry and not from the array.
const Resources::Entry kEntries[] = {
    {"rcdata", "136", kClip, sizeof kClip},
    {"rcdata", "COSNTABLE", kTable, sizeof kTable},
    {"bitmaps", "104", kBitmap, sizeof kBitmap},
    {"icons", "100", kClip, 1},
};

// Swaps in a module made for the test and puts the program's own back afterwards.
class ResourcesTest : public ::testing::Test {
 protected:
  // The module stores the string table view, so the caller's string must outlive the test.
  void Use(std::string_view strings) {
    module_ = {"test", strings, kEntries};
    Resources::SetInstance(&module_);
  }
  void TearDown() override { Resources::SetInstance(saved_); }

  // Captured at fixture construction, before any Use call replaces the instance.
  const Resources::Module* saved_ = Resources::GetInstance();
  Resources::Module module_;
};

TEST_F(ResourcesTest, DataByNumberAndByName) {
  Use("");
  EXPECT_EQ(Resources::GetDataSize(136), 3u);
  EXPECT_EQ(Resources::GetData(136)[2], 3);
  // Lookup by number turns 136 into the name "136", so numeric and named entries share one key
  // space within a kind.
  EXPECT_EQ(Resources::GetData("COSNTABLE"), kTable);
  EXPECT_EQ(Resources::FindData(136), &kEntries[0]);
  EXPECT_EQ(Resources::FindBitmap(104)->bytes, kBitmap);
  EXPECT_EQ(Resources::FindBitmap("IDB_MISSING"), nullptr);
  EXPECT_EQ(Resources::Find("icons", "100")->size, 1u);
  // A bitmap is not RCDATA, and the kind is part of the key.
  EXPECT_EQ(Resources::FindBitmap(136), nullptr);
}

TEST_F(ResourcesTest, MissingResourcesRaiseTheirErrors) {
  // Only id 1 exists, so ids 2, 7 and 0 all miss.
  Use("1\tone\n");
  struct Case {
    std::function<void()> lookUp;
    const char* text;
  };
  // All of these are caught as ResourceNotFoundError, so a string miss is a subtype of it. Numeric
  // and named ids both appear in the text as given.
  const Case cases[] = {
      {[] { Resources::FindData(104); }, "Resource not found, resource id: 104."},
      {[] { Resources::GetData(65535); }, "Resource not found, resource id: 65535."},
      {[] { Resources::GetDataSize("NOPE"); }, "Resource not found, resource id: NOPE."},
      {[] { Resources::GetString(2); }, "String resource not found. Requested ID: 2"},
      {[] { Resources::GetString(0); }, "String resource not found. Requested ID: 0"},
  };
  for (const Case& c : cases) {
    try {
      c.lookUp();
      ADD_FAILURE() << "nothing thrown for " << c.text;
    } catch (const Resources::ResourceNotFoundError& error) {
      EXPECT_STREQ(error.what(), c.text);
    }
  }
  EXPECT_THROW(Resources::GetString(7), Resources::StringNotFoundError);
  EXPECT_THROW(Resources::GetString(7), BasicError);
}

TEST_F(ResourcesTest, StringsWithEscapesAndLongTexts) {
  const std::string long300(300, 'x');
  // Holds a comment, a blank line, the escapes \n, \t and \\, a trailing space, a CRLF ending and
  // a 255-character text.
  const std::string table = "# comment\n\n1\tPluvo Screen Saver\n4\ta\\n\\nb\\tc\\\\d\n26\tSorry: \n"
                            "7\t" + long300 + "\r\n8\t" + std::string(255, 'y') + "\n";
  Use(table);
  EXPECT_EQ(Resources::GetString(1), "Pluvo Screen Saver");
  EXPECT_EQ(Resources::GetString(4), "a\n\nb\tc\\d");
  EXPECT_EQ(Resources::GetString(26), "Sorry: ");
  EXPECT_EQ(Resources::GetStringCapacity(), 256u);
  // 255 characters fill the buffer: the capacity doubles and stays doubled.
  EXPECT_EQ(Resources::GetString(8), std::string(255, 'y'));
  EXPECT_EQ(Resources::GetStringCapacity(), 512u);
  // 300 characters fit in the enlarged 512-character buffer, so the capacity does not grow again.
  // The \r of the CRLF line is not part of the text.
  EXPECT_EQ(Resources::GetString(7), long300);
  EXPECT_EQ(Resources::GetStringCapacity(), 512u);
  EXPECT_EQ(Resources::GetString(1), "Pluvo Screen Saver");
}

TEST_F(ResourcesTest, TableCheckNamesEveryBadLine) {
  EXPECT_EQ(Resources::CheckStringTable("1\tone\n# note\n\n2\ttwo"), "");
  EXPECT_EQ(Resources::CheckStringTable("1 one\n70000\tbig\nx\ty\n3\tbad \\q\n1\tagain\n5\t\n"),
            "line 1: no tab between id and text\n"
            "line 2: the id is not a number from 0 to 65535\n"
            "line 3: the id is not a number from 0 to 65535\n"
            "line 4: unknown escape \\q\n"
            "line 6: empty text\n");
  EXPECT_EQ(Resources::CheckStringTable("1\tone\n1\tagain\n"), "line 2: id 1 repeats line 1\n");
}

TEST(ModulePathTest, IsTheRunningProgram) {
  const std::string path = Resources::GetModulePath();
  // The path is resolved through /proc/self/exe, so this check holds only on Linux.
  EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(std::filesystem::path(path).filename(), "foundation_tests");
}

}  // namespace
