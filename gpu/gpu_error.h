#pragma once
// The record of every GPU failure. It is filled at the point of failure, turned into one
// line of text, appended to the current GPU log when there is one, and then thrown by value
// (or only kept in the log, for releases during teardown). The GPU manager catches the
// thrown records and decides whether the device stays in use.
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo {

enum GPUErrorKind : int32_t {
    gekSuccess = 0,                 // empty record
    gekNativeError = 1,             // the native interface returned an error code
    gekNoSourceToLoad = 3,          // a module loader delivered no module data
    gekNoDeviceFound = 5,           // no device matched the request
    gekGetModuleFailed = 14,        // a module loader has no module for the device
    gekInitModuleFailed = 16,       // a kernel set could not be created from a loaded module
    gekOutOfPinnedBuffers = 18,     // no free page-locked staging buffer
    gekCouldNotCreateTempFile = 19, // a temporary file could not be created
    gekTooManyStreams = 20,         // a thread asked for a 33rd stream
};

// The name of a kind ("gekTooManyStreams"), "?" for a number that is not a kind.
const char* gpuErrorKindName(int32_t kind);

constexpr size_t kGPUErrorStepSize = 51;       // 50 characters and the terminator
constexpr size_t kGPUErrorOperationSize = 81;  // 80 characters and the terminator
constexpr size_t kGPUErrorTextSize = 339;      // formatted message: 338 characters and the terminator

// 148 bytes, copied and thrown by value; the GPU manager keeps three per device slot.
// The runtime side calls this record ErrorInfo; it is this one record.
struct GPUError {
    int32_t api;                           // index into gpuApis: 0 CUDA, 1 OpenCL
    uint8_t device;                        // device in that api's list; 255 = no device
    int32_t kind;                          // GPUErrorKind
    int32_t code;                          // native error code (kind 1), else 0
    char step[kGPUErrorStepSize];          // which step failed ("2", "EC"); empty for one step
    char operation[kGPUErrorOperationSize];  // the operation ("memcpyHtoD", "createContext")
};
static_assert(sizeof(GPUError) == 148);
static_assert(offsetof(GPUError, device) == 4 && offsetof(GPUError, kind) == 8 &&
              offsetof(GPUError, code) == 12 && offsetof(GPUError, step) == 16 &&
              offsetof(GPUError, operation) == 67);

// Fills every field; a null text is stored empty, longer texts are cut to 50 (step) and
// 80 (operation) characters.
void initErrorInfo(GPUError& record, int32_t api, uint8_t device, int32_t kind, int32_t code,
                   const char* step, const char* operation);

// Writes the message of the record into out (kGPUErrorTextSize characters, cut to fit):
//   kind 1:     "GPU error on <device>: <native text> (<code>) in <operation>(<step>)"
//   otherwise:  "Internal GPU error on <device>: <kind name> (<kind>) in <operation>(<step>)"
// The device text is the device's label, "<api> device <i>" for an index the api does not
// list, and "?" for device 255 or an api that is not loaded.
void formatGPUError(const GPUError& record, char* out);
std::string formatGPUError(const GPUError& record);

// Appends the message and "\n" to log; with null, to the calling thread's GPU log target
// (nothing when it has none).
void logGPUError(const GPUError& record, std::string* log);

// Throws a copy of the record.
[[noreturn]] void raiseGPUError(const GPUError& record);

// The usual failure sequence: fill a record, log it to the current target, throw it.
[[noreturn]] void failGPU(int32_t api, uint8_t device, int32_t kind, int32_t code, const char* step,
                          const char* operation);

// Shows the message in the error log; for an out-of-memory native error also the advice to
// use less GPU memory.
void showGPUError(const GPUError& record);

// The GPU log target of the calling thread: the detection log while detection runs on it.
// Other threads have none, so their logGPUError writes nothing. Returns the previous target.
std::string* setGPULogTarget(std::string* target);
std::string* gpuLogTarget();

// Sets the calling thread's GPU log target for the lifetime of the object.
class ScopedGPULogTarget {
public:
    explicit ScopedGPULogTarget(std::string* target) : previous_(setGPULogTarget(target)) {}
    ~ScopedGPULogTarget() { setGPULogTarget(previous_); }
    ScopedGPULogTarget(const ScopedGPULogTarget&) = delete;
    ScopedGPULogTarget& operator=(const ScopedGPULogTarget&) = delete;

private:
    std::string* previous_;
};

}  // namespace orvo
