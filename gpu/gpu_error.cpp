/*
 * Turns a GPU failure into a fixed-size record, a line of text and an exception. failGPU runs the
 * whole path: it fills the record, logs it, then throws it. Logging without an explicit string
 * goes to a target held per thread, so a thread that set none logs nothing but still throws.
 * Formatting looks the api up by the record's index and copes with one that is not found.
 */
#include "gpu/gpu_error.h"

#include <cstdio>
#include <cstring>

#include "gpu/gpu_api.h"
#include "runtime/error_log.h"

namespace orvo {

namespace {

// Not owned: the string must outlive the time it is set here, and null means this thread keeps no
// log.
thread_local std::string* t_logTarget = nullptr;

// Stopping at n + 1 < size reserves the last byte for the terminator: 60 characters into a 51-byte
// field stop at n = 50, and the memset writes the one zero left. A null text leaves n at 0, so the
// whole field is zeroed.
void copyCut(char* field, size_t size, const char* text) {
    size_t n = 0;
    if (text)
        while (n + 1 < size && text[n]) ++n;
    // memcpy must not get a null pointer even for zero bytes, hence the test.
    if (n) std::memcpy(field, text, n);
    std::memset(field + n, 0, size - n);
}

// A field of a record that came from elsewhere may lack its terminator: read at most the
// field.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

const char* gpuErrorKindName(int32_t kind) {
    switch (kind) {
        case gekSuccess: return "gekSuccess";
        case gekNativeError: return "gekNativeError";
        case gekNoSourceToLoad: return "gekNoSourceToLoad";
        case gekNoDeviceFound: return "gekNoDeviceFound";
        case gekGetModuleFailed: return "gekGetModuleFailed";
        case gekInitModuleFailed: return "gekInitModuleFailed";
        case gekOutOfPinnedBuffers: return "gekOutOfPinnedBuffers";
        case gekCouldNotCreateTempFile: return "gekCouldNotCreateTempFile";
        case gekTooManyStreams: return "gekTooManyStreams";
        default: return "?";
    }
}

void initErrorInfo(GPUError& record, int32_t api, uint8_t device, int32_t kind, int32_t code,
                   const char* step, const char* operation) {
    // Also clears the padding between device and kind, so no byte of the record is left
    // indeterminate.
    std::memset(&record, 0, sizeof record);
    record.api = api;
    record.device = device;
    record.kind = kind;
    record.code = code;
    copyCut(record.step, sizeof record.step, step);
    copyCut(record.operation, sizeof record.operation, operation);
}

void formatGPUError(const GPUError& record, char* out) {
    GPUApi* api = gpuApiAt(record.api);
    // Stays "?" unless the api is found and the record names a device.
    char device[kDeviceLabelSize] = "?";
    if (record.device != 255 && api) {
        if (record.device < api->deviceCount())
            api->deviceLabel(record.device, device, 2);
        else
            std::snprintf(device, sizeof device, "%s device %d", api->apiName(), record.device);
    }
    const std::string operation = fieldText(record.operation, sizeof record.operation);
    const std::string step = fieldText(record.step, sizeof record.step);
    if (record.kind == gekNativeError) {
        // The api may be missing or have no text for the code; "?" then stands in, because a null
        // must not reach %s.
        const char* text = api ? api->errorString(record.code) : nullptr;
        std::snprintf(out, kGPUErrorTextSize, "GPU error on %s: %s (%d) in %s(%s)", device, text ? text : "?",
                      record.code, operation.c_str(), step.c_str());
    } else {
        std::snprintf(out, kGPUErrorTextSize, "Internal GPU error on %s: %s (%d) in %s(%s)", device,
                      gpuErrorKindName(record.kind), record.kind, operation.c_str(), step.c_str());
    }
}

std::string formatGPUError(const GPUError& record) {
    // The char* overload takes no size and assumes exactly this many characters.
    char text[kGPUErrorTextSize];
    formatGPUError(record, text);
    return text;
}

void logGPUError(const GPUError& record, std::string* log) {
    // An explicit log wins over the thread's target.
    if (!log) log = t_logTarget;
    if (!log) return;
    *log += formatGPUError(record);
    *log += "\n";
}

void raiseGPUError(const GPUError& record) { throw GPUError(record); }

void failGPU(int32_t api, uint8_t device, int32_t kind, int32_t code, const char* step, const char* operation) {
    GPUError record;
    initErrorInfo(record, api, device, kind, code, step, operation);
    // Has to come before the throw, which does not return.
    logGPUError(record, nullptr);
    raiseGPUError(record);
}

void showGPUError(const GPUError& record) {
    showErrorLog(formatGPUError(record).c_str(), nullptr, -1);
    GPUApi* api = gpuApiAt(record.api);
    // Only a native error carries a code the api can interpret, so the kind is tested first.
    if (record.kind == gekNativeError && api && api->isOutOfMemoryError(record.code)) {
        showErrorLog("GPU failed to allocate the requested amount of memory.\n"
                     "Try to reduce the amount of used GPU memory in Preferences > Performance.",
                     nullptr, -1);
    }
}

std::string* setGPULogTarget(std::string* target) {
    // Handing back the old target lets nested scopes restore it in reverse order.
    std::string* previous = t_logTarget;
    t_logTarget = target;
    return previous;
}

std::string* gpuLogTarget() { return t_logTarget; }

}  // namespace orvo
