/*
 * Checks the life of a GPUError record: filling it, turning it into a message, logging it,
 * throwing it and showing it to the user. Records come from one helper, while fake apis entered
 * into the process-wide table supply the device labels and native error texts that messages need.
 * A log line goes to the string passed in or, without one, to the target set for the calling
 * thread. Entries and targets are held by scoped objects that must outlive the calls relying on
 * them.
 */
#include "gpu/gpu_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fake_gpu_api.h"

namespace orvo {
namespace {

using test::FakeGpuApi;
using test::FakeGpuDevice;
using test::ScopedGpuApiEntry;

GPUError makeError(int32_t api, uint8_t device, int32_t kind, int32_t code, const char* step, const char* op) {
    GPUError e;
    initErrorInfo(e, api, device, kind, code, step, op);
    return e;
}

TEST(GpuErrorRecord, FieldsAndCutTexts) {
    std::string step60(60, 's'), op100(100, 'o');
    // Both texts are longer than their fields: 60 characters are cut to 50 and 100 to 80, with a
    // terminating zero kept behind them.
    GPUError e = makeError(1, 3, gekNativeError, -4, step60.c_str(), op100.c_str());
    EXPECT_EQ(e.api, 1);
    EXPECT_EQ(e.device, 3);
    EXPECT_EQ(e.kind, gekNativeError);
    EXPECT_EQ(e.code, -4);
    EXPECT_EQ(std::string(e.step), std::string(50, 's'));
    EXPECT_EQ(std::string(e.operation), std::string(80, 'o'));

    // Null texts are accepted and stored as empty strings.
    GPUError empty = makeError(0, 255, gekTooManyStreams, 0, nullptr, nullptr);
    EXPECT_STREQ(empty.step, "");
    EXPECT_STREQ(empty.operation, "");
    // The record's bytes at their fixed offsets.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&e);
    int32_t kind;
    std::memcpy(&kind, bytes + 8, 4);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(kind, 1);
    // The step text starts at byte 16 and takes 50 characters plus a zero, so the operation starts
    // at 16 + 51 = 67. Its 80 characters end at byte 146, and the zero sits at 147.
    EXPECT_EQ(bytes[16], 's');
    EXPECT_EQ(bytes[67], 'o');
    EXPECT_EQ(bytes[147], 0);
}

TEST(GpuErrorMessage, Table) {
    // Two devices of equal name make the labels "Card #1" and "Card #2", so a message that used
    // the bare name would be noticed.
    FakeGpuApi cuda(kGpuApiCuda, {FakeGpuDevice("Card"), FakeGpuDevice("Card")});
    std::string log;
    cuda.init(log);
    ScopedGpuApiEntry entry(0, &cuda);
    // Slot 1 is emptied explicitly, so the case for an api that is not loaded does not depend on
    // what the table held before.
    ScopedGpuApiEntry noOpenCL(1, nullptr);
    struct Case {
        GPUError record;
        const char* expected;
    };
    // A native error prints the driver's text and the code; the other kinds print "Internal", the
    // kind's name and the kind's number. Device 255 becomes "?", whereas index 5, beyond the two
    // cards, still gets the generic label "CUDA device 5". Kind 7 has no name and shows as "?
    // (7)".
    const Case cases[] = {
        {makeError(0, 255, gekNativeError, 2, "", "mallocGPU"), "GPU error on ?: out of memory (2) in mallocGPU()"},
        {makeError(0, 1, gekNativeError, 999, "2", "memcpyHtoD"),
         "GPU error on Card #2: unknown error (999) in memcpyHtoD(2)"},
        {makeError(0, 0, gekTooManyStreams, 0, nullptr, "acquireStream"),
         "Internal GPU error on Card #1: gekTooManyStreams (20) in acquireStream()"},
        {makeError(0, 0, 7, 0, "EC", "createEvent"), "Internal GPU error on Card #1: ? (7) in createEvent(EC)"},
        {makeError(0, 5, gekNoDeviceFound, 0, "", "testDevice"),
         "Internal GPU error on CUDA device 5: gekNoDeviceFound (5) in testDevice()"},
        {makeError(0, 0, gekSuccess, 0, "", ""), "Internal GPU error on Card #1: gekSuccess (0) in ()"},
        // An api that is not loaded, or an index outside the table: "?" texts.
        {makeError(1, 0, gekNativeError, -5, "SS", "flushStream"), "GPU error on ?: ? (-5) in flushStream(SS)"},
        {makeError(9, 0, gekNativeError, 1, "", "x"), "GPU error on ?: ? (1) in x()"},
        {makeError(-1, 0, gekGetModuleFailed, 0, "", "x"), "Internal GPU error on ?: gekGetModuleFailed (14) in x()"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatGPUError(c.record), c.expected);

    // The longest texts of a record fit the 339-character buffer whole.
    std::string op(80, 'o'), step(50, 's');
    FakeGpuApi longNames(kGpuApiCuda, {FakeGpuDevice(std::string(127, 'n'))});
    longNames.init(log);
    ScopedGpuApiEntry longEntry(0, &longNames);
    // Eight extra bytes behind the official size, pre-filled with 'X', reveal a write beyond the
    // buffer.
    char text[kGPUErrorTextSize + 8];
    std::memset(text, 'X', sizeof text);
    formatGPUError(makeError(0, 0, gekCouldNotCreateTempFile, 0, step.c_str(), op.c_str()), text);
    // With a 127-character label, an 80-character operation and a 50-character step the message
    // comes to 317 characters, so nothing is cut.
    EXPECT_EQ(std::string(text), "Internal GPU error on " + std::string(127, 'n') +
                                     ": gekCouldNotCreateTempFile (19) in " + op + "(" + step + ")");
    EXPECT_EQ(text[kGPUErrorTextSize], 'X');
}

TEST(GpuErrorLog, TargetOfTheCallingThread) {
    GPUError e = makeError(2, 255, gekOutOfPinnedBuffers, 0, "", "stage");
    const std::string line = "Internal GPU error on ?: gekOutOfPinnedBuffers (18) in stage()\n";
    logGPUError(e, nullptr);  // no target: nothing happens
    std::string detection, explicitLog = "x\n";
    logGPUError(e, &explicitLog);
    EXPECT_EQ(explicitLog, "x\n" + line);
    {
        // The target applies to this thread until the block ends; the call after the block has
        // nowhere to write.
        ScopedGPULogTarget target(&detection);
        logGPUError(e, nullptr);
        std::thread other([&] { logGPUError(e, nullptr); });  // other threads see no target
        other.join();
        EXPECT_THROW(failGPU(2, 255, gekOutOfPinnedBuffers, 0, "", "stage"), GPUError);
    }
    logGPUError(e, nullptr);
    // One line comes from the direct call and one from failGPU, which logs before it throws. The
    // other thread and the call after the scope added nothing.
    EXPECT_EQ(detection, line + line);
    EXPECT_EQ(gpuLogTarget(), nullptr);
}

TEST(GpuErrorRaise, ThrowsACopy) {
    GPUError e = makeError(0, 4, gekNativeError, 700, "1", "synchronize");
    try {
        raiseGPUError(e);
    } catch (GPUError caught) {
        // Compares the whole record byte for byte, so a thrown copy must keep every field,
        // including the unused tail of the texts.
        EXPECT_EQ(std::memcmp(&caught, &e, sizeof e), 0);
        // Leaving from the handler skips FAIL, which is reached only if raiseGPUError returns
        // normally.
        return;
    }
    FAIL();
}

TEST(GpuErrorShow, OutOfMemoryAdvice) {
    FakeGpuApi cuda(kGpuApiCuda, {FakeGpuDevice("Card")});
    std::string log;
    cuda.init(log);
    ScopedGpuApiEntry entry(0, &cuda);
    const char* advice = "GPU failed to allocate the requested amount of memory.\n"
                         "Try to reduce the amount of used GPU memory in Preferences > Performance.";
    // Each capture has to be collected before the next one starts, since gtest allows one stdout
    // capturer at a time.
    testing::internal::CaptureStdout();
    showGPUError(makeError(0, 0, gekNativeError, 2, "", "mallocGPU"));
    std::string oom = testing::internal::GetCapturedStdout();
    EXPECT_NE(oom.find("GPU error on Card: out of memory (2) in mallocGPU()"), std::string::npos) << oom;
    EXPECT_NE(oom.find(advice), std::string::npos) << oom;

    testing::internal::CaptureStdout();
    // The advice needs both a native error and code 2. These two records each miss one of the
    // conditions: native with code 1, and code 2 with another kind.
    showGPUError(makeError(0, 0, gekNativeError, 1, "", "memcpyDtoH"));
    showGPUError(makeError(0, 0, gekTooManyStreams, 2, "", "acquireStream"));  // code 2, but not native
    std::string other = testing::internal::GetCapturedStdout();
    EXPECT_NE(other.find("in memcpyDtoH()"), std::string::npos) << other;
    EXPECT_EQ(other.find("GPU failed to allocate"), std::string::npos) << other;
}

}  // namespace
}  // namespace orvo
