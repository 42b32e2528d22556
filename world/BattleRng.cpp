/*
 * Answers requests for random integers from a fresh generator or from one process-wide hook. Draw
 * looks at the hook first and falls back to a clock-based seed. The two test sources put
 * themselves in that single slot when built and empty it when destroyed, so the last one built
 * answers and their lifetimes must not overlap.
 */
#include "world/BattleRng.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

namespace {

BattleRng::Hook& HookSlot() {
  // Built on first use, so a hook can be set even during another unit's static initialisation.
  static BattleRng::Hook hook;
  return hook;
}

}  // namespace

std::uint32_t BattleRng::CurrentSeed() {
  // Draws come from the main thread, so the calling thread is the main one.
  const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
  const auto thread = static_cast<std::uint32_t>(::syscall(SYS_gettid));
  const auto process = static_cast<std::uint32_t>(::getpid());
  return seconds + thread + process;
}

std::int32_t BattleRng::DrawWithSeed(std::uint32_t seed, std::int32_t lo, std::int32_t hi) {
  // The distribution requires lo <= hi; a request for 5..3 returns 5 here.
  if (hi < lo) return lo;
  std::mt19937 generator(seed);
  std::uniform_int_distribution<std::int32_t> range(lo, hi);
  return range(generator);
}

std::int32_t BattleRng::Draw(std::int32_t lo, std::int32_t hi) {
  const Hook& hook = HookSlot();
  if (hook) return hook(lo, hi);
  return DrawWithSeed(CurrentSeed(), lo, hi);
}

void BattleRng::SetHookForTests(Hook hook) { HookSlot() = std::move(hook); }

bool BattleRng::HookInstalled() { return static_cast<bool>(HookSlot()); }

ScriptedDraws::ScriptedDraws(std::vector<std::int32_t> script, FaultHandler on_fault)
    : script_(std::move(script)), on_fault_(std::move(on_fault)) {
  // The hook keeps this object's address, so the object must outlive every draw until its
  // destructor clears the slot.
  BattleRng::SetHookForTests([this](std::int32_t lo, std::int32_t hi) { return Answer(lo, hi); });
}

ScriptedDraws::~ScriptedDraws() { BattleRng::SetHookForTests(nullptr); }

void ScriptedDraws::Add(std::initializer_list<std::int32_t> values) {
  script_.insert(script_.end(), values.begin(), values.end());
}

std::int32_t ScriptedDraws::Answer(std::int32_t lo, std::int32_t hi) {
  requests_.emplace_back(lo, hi);
  std::string fault;
  std::int32_t value = lo;
  if (next_ >= script_.size()) {
    fault = "scripted draw " + std::to_string(next_) + " requested U(" + std::to_string(lo) + ".." +
            std::to_string(hi) + ") after the script ran out";
  } else {
    // A value is used up even when out of range: with script {7}, a 0..3 request faults, answers 0
    // if the handler returns, and leaves nothing remaining.
    value = script_[next_++];
    if (value < lo || value > hi) {
      fault = "scripted draw " + std::to_string(next_ - 1) + " is " + std::to_string(value) +
              ", outside the requested U(" + std::to_string(lo) + ".." + std::to_string(hi) + ")";
      value = lo;
    }
  }
  if (!fault.empty()) {
    ++faults_;
    if (on_fault_) {
      on_fault_(fault);
    } else {
      std::fprintf(stderr, "ScriptedDraws: %s\n", fault.c_str());
      std::abort();
    }
  }
  return value;
}

SeededDraws::SeededDraws(std::uint32_t seed) : seed_(seed) {
  BattleRng::SetHookForTests([this](std::int32_t lo, std::int32_t hi) {
    ++count_;
    // Calling Draw here instead would re-enter this hook without end.
    return BattleRng::DrawWithSeed(seed_, lo, hi);
  });
}

SeededDraws::~SeededDraws() { BattleRng::SetHookForTests(nullptr); }
