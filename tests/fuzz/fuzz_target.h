// The one entry point each fuzz target defines. Under the fuzz preset libFuzzer calls it with
// inputs of its own making; in every other build replay_main.cpp calls it with each file of
// the target's seed corpus and of the inputs that once crashed it, as a test.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
