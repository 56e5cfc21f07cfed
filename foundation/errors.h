// errors.h — the one error tree every failure of the programs travels in.
//
// Provides:
//   BasicError            the root: a message, returned by what() (empty message -> "")
//   VerboseError          a BasicError that also carries the call-stack trace at construction:
//                         the return addresses of the call chain, each written "%X " (upper-case
//                         hex, no leading zeros, one blank after each)
//   DX5::Error            a failing display or audio platform call; what() is the DirectX text
//                         built from the 32-bit result code
//   StructuredException   a processor or system exception (the signal handlers map signals to
//                         these codes); what() names the exception and the faulting address
//   SystemExceptionRecord what a processor exception leaves behind: faulting instruction and the
//                         frame pointer of the faulting code, from which the trace starts
//   TranslateStructuredException(code, record)  throws StructuredException(code, record)
//   PlatformMessage       mixed into errors that keep the platform's own reason as well
//
// All are thrown by value and caught by reference; copying copies every member.
// Nothing here needs a display, sound or windowing library.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

struct SystemExceptionRecord {
  const void* faultAddress = nullptr;  // the instruction that faulted
  const void* framePointer = nullptr;  // saved frame pointer of the faulting code, or null
};

class BasicError : public std::exception {
 public:
  explicit BasicError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Mixed into an error that also keeps the platform's own words for the failure (SDL's message):
// the top-level handling writes them beside the error's own text.
class PlatformMessage {
 public:
  explicit PlatformMessage(std::string message) : platformMessage_(std::move(message)) {}
  virtual ~PlatformMessage() = default;
  const std::string& GetPlatformMessage() const { return platformMessage_; }

 private:
  std::string platformMessage_;
};

class VerboseError : public BasicError {
 public:
  // The trace starts at the code that constructs the error, moved up framesToSkip more frames.
  VerboseError(std::string message, int framesToSkip);
  // The trace starts at the faulting code, from the frame pointer in the record.
  VerboseError(std::string message, const SystemExceptionRecord& record);

  const std::string& GetTrace() const { return trace_; }

 private:
  std::string trace_;
};

namespace DX5 {

class Error : public VerboseError {
 public:
  // The trace starts at the caller of the failing wrapper that throws this.
  explicit Error(int32_t resultCode);
  int32_t GetResultCode() const { return resultCode_; }

  // "DirectX error!\r\nSeverity: s. Facility: f (0xf). Code: c (0xc)."
  static std::string Describe(int32_t resultCode);

 private:
  int32_t resultCode_;
};

}  // namespace DX5

class StructuredException : public VerboseError {
 public:
  StructuredException(uint32_t exceptionCode, const SystemExceptionRecord& record);
  uint32_t GetExceptionCode() const { return exceptionCode_; }

  // The name of a known code ("ACCESS_VIOLATION"), or null for a code not in the table.
  static const char* NameOf(uint32_t exceptionCode);
  // "Exception NAME (0xCODE) at address 0041B6A0." or "unknown structured exception".
  static std::string Describe(uint32_t exceptionCode, const void* faultAddress);

 private:
  uint32_t exceptionCode_;
};

// The codes the signal handlers report.
namespace ExceptionCode {
inline constexpr uint32_t kGuardPage = 0x80000001;
inline constexpr uint32_t kDatatypeMisalignment = 0x80000002;
inline constexpr uint32_t kBreakpoint = 0x80000003;
inline constexpr uint32_t kSingleStep = 0x80000004;
inline constexpr uint32_t kAccessViolation = 0xC0000005;
inline constexpr uint32_t kInPageError = 0xC0000006;
inline constexpr uint32_t kIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kFltDivideByZero = 0xC000008E;
inline constexpr uint32_t kFltInexactResult = 0xC000008F;
inline constexpr uint32_t kFltInvalidOperation = 0xC0000090;
inline constexpr uint32_t kFltOverflow = 0xC0000091;
inline constexpr uint32_t kFltUnderflow = 0xC0000093;
inline constexpr uint32_t kIntDivideByZero = 0xC0000094;
inline constexpr uint32_t kIntOverflow = 0xC0000095;
inline constexpr uint32_t kPrivInstruction = 0xC0000096;
inline constexpr uint32_t kStackOverflow = 0xC00000FD;
}  // namespace ExceptionCode

[[noreturn]] void TranslateStructuredException(uint32_t exceptionCode,
                                               const SystemExceptionRecord& record);
