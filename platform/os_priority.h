#pragma once
// Thread priorities and the process priority class.
//
// A logical model keeps the values the program sets (so they read back as set), and each
// change is applied best-effort as a nice value: nice = start value + class offset − thread
// priority. Raising needs privileges; a refusal is silent and the logical value stands.
#include <cstdint>

namespace orvo::os {

// Thread priority levels.
constexpr int kThreadPriorityIdle = -15;
constexpr int kThreadPriorityLowest = -2;
constexpr int kThreadPriorityBelowNormal = -1;
constexpr int kThreadPriorityNormal = 0;
constexpr int kThreadPriorityAboveNormal = 1;
constexpr int kThreadPriorityHighest = 2;
constexpr int kThreadPriorityTimeCritical = 15;

enum class PriorityClass : int { Idle, BelowNormal, Normal, AboveNormal, High, Realtime };

// The logical priority of a thread (by currentThreadId()); normal for a thread never set.
int threadPriority(uint32_t threadId);
// Sets the logical priority and applies it best-effort. Always accepted.
bool setThreadPriority(uint32_t threadId, int priority);

PriorityClass processPriorityClass();
// Sets the logical class and re-applies the nice value of every thread of the process.
bool setProcessPriorityClass(PriorityClass cls);

}  // namespace orvo::os
