// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>
#include <vector>

/// Initializes Google Benchmark with the repetitions of all benchmarks run in a random
/// interleaved order (unless the command line says otherwise): a transfer and the ping-pong
/// it is compared with then meet the same moments of a shared machine, rather than one of
/// them a quiet minute and the other a busy one.
inline void initializeInterleaved(int argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}
