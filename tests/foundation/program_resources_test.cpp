// The string tables and data compiled into each program, read back through Resources.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "foundation/resources.h"

namespace {

// Returns an empty string when no module is recorded, so the check below runs instead of
// dereferencing null.
std::string StringTable() {
  const Resources::Module* module = Resources::GetInstance();
  return module == nullptr ? "" : std::string(module->stringTable);
}

TEST(ProgramResourcesTest, LinkingTheLibraryRecordsItsModule) {
  ASSERT_NE(Resources::GetInstance(), nullptr);
  // PLUVO_PROGRAM comes from the build and names which program's resources were linked in.
  EXPECT_EQ(Resources::GetInstance()->program, PLUVO_PROGRAM);
}

TEST(ProgramResourcesTest, StringTableIsWellFormedAndComplete) {
  EXPECT_EQ(Resources::CheckStringTable(StringTable()), "");
  // Every id the build lists in PLUVO_STRING_IDS must resolve; a missing one throws.
  for (int id : {PLUVO_STRING_IDS}) {
    EXPECT_NO_THROW(Resources::GetString(static_cast<uint16_t>(id))) << id;
  }
}

TEST(ProgramResourcesTest, TextsBothProgramsShare) {
  struct Case {
    uint16_t id;
    const char* text;
  };
  // Module-specific ids sit at offsets from PLUVO_MODULE_BASE. The %s stays as stored,
  // unformatted.
  const Case cases[] = {
      {1002, "Pluvo Screen Saver"},
      {1005, "Cannot create registry key"},
      {1006, "Cannot write to registry key"},
      {1007, "Access denied"},
      {PLUVO_MODULE_BASE + 1, "Cannot create file \"%s\"."},
      {PLUVO_MODULE_BASE + 20,
       "Probably, another copy of Pluvo Screen Saver is running. Make sure that Display "
       "Properties dialog is closed."},
  };
  for (const Case& c : cases) EXPECT_EQ(Resources::GetString(c.id), c.text) << c.id;
}

#ifdef PLUVO_RCDATA_DIR
TEST(ProgramResourcesTest, DataIsTheFileByteForByte) {
  // Ids 136 to 143 each match a file named <id>.ogg. The size is compared before memcmp, so memcmp
  // never reads past the resource.
  for (uint16_t id = 136; id <= 143; ++id) {
    std::ifstream file(PLUVO_RCDATA_DIR "/" + std::to_string(id) + ".ogg", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_FALSE(bytes.empty()) << id;
    ASSERT_EQ(Resources::GetDataSize(id), bytes.size()) << id;
    EXPECT_EQ(std::memcmp(Resources::GetData(id), bytes.data(), bytes.size()), 0) << id;
  }
  EXPECT_EQ(Resources::GetString(26), "Sorry: ");
  EXPECT_EQ(Resources::GetString(1), "Pluvo Screen Saver");
}
#endif

}  // namespace
