/*
 * Checks the error classes: messages read through std::exception, the DirectX text built from a
 * result code, structured exception texts, and the stack trace a VerboseError records. The trace
 * tests pin their call sites with noinline helpers. Each helper saves its own return address in
 * gReturnIntoCaller, and the test compares that with the first address in the trace. The last test
 * builds a frame-pointer chain inside an array and passes it through a SystemExceptionRecord, so
 * the walk's stopping rules are checked without a real fault.
 */
#include "foundation/errors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BasicErrorTest, EmptyMessageGivesEmptyText) {
  BasicError error("");
  EXPECT_STREQ(error.what(), "");
}

TEST(BasicErrorTest, CaughtThroughTheStandardExceptionWithItsMessage) {
  try {
    // Catching this as std::exception proves that VerboseError derives from it; the second
    // argument is the number of frames to skip.
    throw VerboseError("Out of memory", 0);
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Out of memory");
  }
}

TEST(DX5ErrorTest, TextIsBuiltFromTheResultCode) {
  struct Case {
    uint32_t code;
    const char* text;
  };
  // Worked example from the first case: 0x887601C2 has its top bit set, giving severity 1,
  // facility 0x876 = 2166 and low 16 bits 0x1c2 = 450. The 0x7FFFFFFF case shows that the facility
  // field is 13 bits wide (0x1fff).
  const Case cases[] = {
      {0x887601C2, "DirectX error!\r\nSeverity: 1. Facility: 2166 (0x876). Code: 450 (0x1c2)."},
      {0x00000000, "DirectX error!\r\nSeverity: 0. Facility: 0 (0x0). Code: 0 (0x0)."},
      {0x7FFFFFFF, "DirectX error!\r\nSeverity: 0. Facility: 8191 (0x1fff). Code: 65535 (0xffff)."},
      {0x80004005, "DirectX error!\r\nSeverity: 1. Facility: 0 (0x0). Code: 16389 (0x4005)."},
  };
  for (const Case& c : cases) {
    DX5::Error error(static_cast<int32_t>(c.code));
    // The code is streamed in hex so a failing case names itself.
    EXPECT_STREQ(error.what(), c.text) << std::hex << c.code;
    EXPECT_EQ(error.GetResultCode(), static_cast<int32_t>(c.code));
  }
}

TEST(StructuredExceptionTest, TextNamesKnownCodesOnly) {
  struct Case {
    uint32_t code;
    uintptr_t address;
    const char* text;
  };
  // Addresses print in upper-case hex, zero-padded to at least 8 digits, and wider addresses print
  // in full. Codes without a known name give a fixed text that has no code or address in it.
  const Case cases[] = {
      {0xC0000005, 0x0041B6A0, "Exception ACCESS_VIOLATION (0xC0000005) at address 0041B6A0."},
      {0x80000001, 0x1, "Exception GUARD_PAGE (0x80000001) at address 00000001."},
      {0xC00000FD, 0xDEADBEEF, "Exception STACK_OVERFLOW (0xC00000FD) at address DEADBEEF."},
      {0xC0000094, 0x7F12345678AB, "Exception INT_DIVIDE_BY_ZERO (0xC0000094) at address 7F12345678AB."},
      {0xC0000007, 0x1234, "unknown structured exception"},
      {0xE06D7363, 0x1234, "unknown structured exception"},
      {0, 0, "unknown structured exception"},
  };
  for (const Case& c : cases) {
    // The first field is the fault address and the second the frame pointer the trace walk starts
    // from.
    SystemExceptionRecord record{reinterpret_cast<const void*>(c.address), nullptr};
    StructuredException error(c.code, record);
    EXPECT_STREQ(error.what(), c.text);
    EXPECT_EQ(error.GetExceptionCode(), c.code);
    EXPECT_EQ(error.GetTrace(), "");  // no frame pointer, no trace
  }
}

TEST(StructuredExceptionTest, TranslatorThrowsTheStructuredException) {
  SystemExceptionRecord record{reinterpret_cast<const void*>(0x401000), nullptr};
  try {
    // The translator throws rather than returns, and the catch below shows that
    // StructuredException is a VerboseError; 0x401000 is padded to 00401000.
    TranslateStructuredException(0xC000001D, record);
    FAIL() << "nothing thrown";
  } catch (const VerboseError& error) {
    EXPECT_STREQ(error.what(), "Exception ILLEGAL_INSTRUCTION (0xC000001D) at address 00401000.");
  }
}

uintptr_t gReturnIntoCaller = 0;

// Kept out of line so that __builtin_return_address(0) is the real return into CallMakeError,
// which the trace must start with.
[[gnu::noinline]] VerboseError MakeError(int skip) {
  gReturnIntoCaller = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  return VerboseError("x", skip);
}
[[gnu::noinline]] VerboseError CallMakeError(int skip) {
  VerboseError error = MakeError(skip);
  asm volatile("");  // keeps the call from becoming a tail call
  return error;
}

bool IsTraceText(const std::string& trace) {
  // A trace is one or more addresses, each followed by exactly one space. It uses only upper-case
  // hex digits, and the first address carries no zero padding.
  if (trace.empty() || trace.back() != ' ' || trace.find("  ") != std::string::npos) return false;
  return trace.find_first_not_of("0123456789ABCDEF ") == std::string::npos && trace[0] != '0';
}

TEST(VerboseErrorTest, TraceIsTheReturnAddressesInUpperCaseHex) {
  std::vector<VerboseError> errors;
  // Both errors come through the same two call sites, so their return addresses match and skip 1
  // must remove only the first address.
  for (int skip : {0, 1}) errors.push_back(CallMakeError(skip));  // same call sites for both
  const std::string& full = errors[0].GetTrace();
  EXPECT_TRUE(IsTraceText(full)) << full;
  // The trace starts at the return into the caller of the code that built the error.
  EXPECT_EQ(std::stoull(full.substr(0, full.find(' ')), nullptr, 16), gReturnIntoCaller) << full;
  // Skipping one frame drops exactly the first address.
  EXPECT_EQ(errors[1].GetTrace(), full.substr(full.find(' ') + 1));
  // A copied error keeps the trace text of its source.
  VerboseError copy = errors[0];
  EXPECT_EQ(copy.GetTrace(), full);
}

[[gnu::noinline]] void FailingWrapper() {
  // The return address is recorded before the throw; the trace must start at this address rather
  // than inside the wrapper.
  gReturnIntoCaller = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  throw DX5::Error(static_cast<int32_t>(0x887601C2));
}

TEST(VerboseErrorTest, DirectXErrorTraceStartsAtTheCallerOfTheFailingWrapper) {
  try {
    FailingWrapper();
    asm volatile("");
  } catch (const DX5::Error& error) {
    const std::string& trace = error.GetTrace();
    EXPECT_EQ(std::stoull(trace.substr(0, trace.find(' ')), nullptr, 16), gReturnIntoCaller) << trace;
  }
}

// Frames laid out as the processor leaves them: each holds the caller's frame and the return
// address one word above it.
TEST(VerboseErrorTest, FrameWalkFollowsTheChainAndStopsAtBrokenLinks) {
  // A function address is used so that every return address in the chain points into mapped
  // memory.
  const uintptr_t code = reinterpret_cast<uintptr_t>(&MakeError);  // readable addresses
  // Aligned storage, because the walk stops on a misaligned frame (see the last check).
  alignas(16) uintptr_t stack[8] = {};
  stack[0] = reinterpret_cast<uintptr_t>(&stack[2]);
  stack[1] = code;
  stack[2] = reinterpret_cast<uintptr_t>(&stack[4]);
  stack[3] = code + 1;
  stack[4] = reinterpret_cast<uintptr_t>(&stack[6]);
  stack[5] = 0x10;  // not in mapped memory: the walk ends here
  char expected[64];
  std::snprintf(expected, sizeof expected, "%lX %lX ", static_cast<unsigned long>(code),
                static_cast<unsigned long>(code + 1));
  // The walk reads frame 0 (code), then frame 2 (code + 1), then stops at frame 4, whose return
  // address 0x10 is unmapped, so two addresses remain.
  VerboseError error("fault", SystemExceptionRecord{nullptr, &stack[0]});
  EXPECT_EQ(error.GetTrace(), expected);

  // A link downwards and an unaligned frame end the walk safely.
  stack[2] = reinterpret_cast<uintptr_t>(&stack[0]);
  // Frame 2 now links back down to frame 0. The walk still emits code and code + 1, then ends
  // instead of looping.
  EXPECT_EQ(VerboseError("f", SystemExceptionRecord{nullptr, &stack[0]}).GetTrace(), expected);
  const auto* unaligned = reinterpret_cast<const char*>(&stack[0]) + 1;
  // A frame pointer one byte off alignment yields an empty trace.
  EXPECT_EQ(VerboseError("f", SystemExceptionRecord{nullptr, unaligned}).GetTrace(), "");
}

}  // namespace
