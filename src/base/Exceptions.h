// The program's own exceptions. None carries data: the type alone names the condition, and each
// is caught by its own type where it is expected. Nothing catches OrvaneException itself; one
// that reaches a top-level handler is treated like any exception that is not an LException.
#pragma once

#include <exception>

class OrvaneException : public std::exception {};

class UnknownError : public OrvaneException {};
class MemoryAllocFailure : public OrvaneException {};
class UserCancelled : public OrvaneException {};
class EvalInterrupted : public OrvaneException {};
class CyclicGraph : public OrvaneException {};
class DiskNearlyFullFailure : public OrvaneException {};
class ProjectFileTooNew : public OrvaneException {};
class ProjectFileTooOld : public OrvaneException {};
class TrackerToleranceFailure : public OrvaneException {};
