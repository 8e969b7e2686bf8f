// A benchmark pair: the two sides of a comparison timed alternately (A, B, A,
// B, ... within one run), so both see the same machine load, and reported as
// two entries whose per-iteration times are the rounds' times, with the
// ratio B / A of each round summarised as its median and spread (lowest and
// highest round). Register both entries with UseManualTime() and
// Iterations(rounds); the A entry runs the pair, the B entry reports the
// times that same run measured for B.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

struct StructPairTimes
{
  std::vector<double> adA, adB; // seconds per round
};

// Wall time, the calling thread's CPU time, or the CPU time of all the
// program's threads (those that ended included). For sides that run on the
// calling thread alone, the thread's CPU time leaves out the time other
// programs held the core, which otherwise dominates on a busy machine; for
// sides that spread over worker threads the program's CPU time sums what
// every worker spent, where the wall time would count how many cores were
// free.
enum class EnumPairClock
{
  Wall,
  ThreadCpu,
  ProcessCpu
};

inline double PairClockNow(EnumPairClock eClock)
{
  if (eClock != EnumPairClock::Wall)
  {
    timespec st{};
    clock_gettime(eClock == EnumPairClock::ThreadCpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &st);
    return double(st.tv_sec) + 1e-9 * double(st.tv_nsec);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Times fnA and fnB alternately, iRounds rounds; which side starts a round
// alternates too, so neither always runs on a warmer cache.
template <class FA, class FB>
StructPairTimes TimePair(int iRounds, FA &&fnA, FB &&fnB, EnumPairClock eClock = EnumPairClock::Wall)
{
  StructPairTimes st;
  const auto Time = [eClock](auto &&fn)
  {
    const double dStart = PairClockNow(eClock);
    fn();
    return PairClockNow(eClock) - dStart;
  };
  for (int r = 0; r < iRounds; ++r)
  {
    if (r % 2 == 0)
    {
      st.adA.push_back(Time(fnA));
      st.adB.push_back(Time(fnB));
    }
    else
    {
      st.adB.push_back(Time(fnB));
      st.adA.push_back(Time(fnA));
    }
  }
  return st;
}

// As TimePair for sides that time themselves (their setup left out): fnA and
// fnB return the seconds their measured part took.
template <class FA, class FB> StructPairTimes TimePairSelfTimed(int iRounds, FA &&fnA, FB &&fnB)
{
  StructPairTimes st;
  for (int r = 0; r < iRounds; ++r)
  {
    if (r % 2 == 0)
    {
      st.adA.push_back(fnA());
      st.adB.push_back(fnB());
    }
    else
    {
      st.adB.push_back(fnB());
      st.adA.push_back(fnA());
    }
  }
  return st;
}

// The pairs measured by the A entries, by the B entry's name: one store per
// kind of result (the round times, or a structure that holds them and more
// of the same run).
template <class TResult> std::map<std::string, TResult> &BenchPairStore()
{
  static std::map<std::string, TResult> clStore;
  return clStore;
}

// The pair under clstrKey: measured afresh by the A entry (bMeasure), taken
// from that run by the B entry (measured only when the A entry did not run).
template <class FMeasure> const auto &BenchPair(const std::string &clstrKey, bool bMeasure, FMeasure &&fnMeasure)
{
  using TResult = std::decay_t<decltype(fnMeasure())>;
  std::map<std::string, TResult> &clStore = BenchPairStore<TResult>();
  auto it = clStore.find(clstrKey);
  if (bMeasure || it == clStore.end())
    it = clStore.insert_or_assign(clstrKey, fnMeasure()).first;
  return it->second;
}

// Reports one side's round times as the entry's iterations, and on both
// entries the ratio B / A: median, lowest and highest round. A goal on the
// ratio (dGoal > 0) gives goal_met 1 or 0: at least dGoal when bAtLeast, at
// most dGoal otherwise.
inline void ReportPairSide(benchmark::State &state, const StructPairTimes &st, bool bSideA,
                           const char *pszRatio = "ratio", double dGoal = 0.0, bool bAtLeast = true)
{
  const std::vector<double> &adMine = bSideA ? st.adA : st.adB;
  std::size_t i = 0;
  for (auto _ : state)
    state.SetIterationTime(adMine.empty() ? 0.0 : adMine[i++ % adMine.size()]);
  std::vector<double> adRatio;
  for (std::size_t r = 0; r < st.adA.size() && r < st.adB.size(); ++r)
    if (st.adA[r] > 0.0)
      adRatio.push_back(st.adB[r] / st.adA[r]);
  if (adRatio.empty())
    return;
  std::sort(adRatio.begin(), adRatio.end());
  const double dMedian = adRatio.size() % 2 ? adRatio[adRatio.size() / 2]
                                            : 0.5 * (adRatio[adRatio.size() / 2 - 1] + adRatio[adRatio.size() / 2]);
  const std::string clstrName(pszRatio);
  state.counters[clstrName] = dMedian;
  state.counters[clstrName + "_lo"] = adRatio.front();
  state.counters[clstrName + "_hi"] = adRatio.back();
  if (dGoal > 0.0)
    state.counters["goal_met"] = (bAtLeast ? dMedian >= dGoal : dMedian <= dGoal) ? 1.0 : 0.0;
}
