/*
 * Answers Draw from the object's own Mersenne Twister or, while one is installed, from a single
 * process-wide source. The slot is read once at construction for the seed and again at each draw,
 * so a source installed in between answers draws of a generator it did not seed. ScriptedDraws and
 * SeededDraws install themselves when built; their destructors empty the slot and do not bring
 * back an earlier source.
 */
#include "world/BattleRng.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

BattleRng::Source*& SourceSlot() {
  static BattleRng::Source* source = nullptr;
  return source;
}

// The source SetHookForTests installs.
class HookSource : public BattleRng::Source {
 public:
  explicit HookSource(BattleRng::Hook hook) : hook_(std::move(hook)) {}
  std::int32_t Answer(std::mt19937&, std::int32_t lo, std::int32_t hi) override { return hook_(lo, hi); }

 private:
  BattleRng::Hook hook_;
};

// Owns the hook's source, while SourceSlot only points at it.
std::unique_ptr<HookSource>& HookSlot() {
  static std::unique_ptr<HookSource> hook;
  return hook;
}

}  // namespace

BattleRng::BattleRng() : generator_(SourceSlot() ? SourceSlot()->Seed() : CurrentSeed()) {}

BattleRng::BattleRng(std::uint32_t seed) : generator_(seed) {}

std::uint32_t BattleRng::CurrentSeed() {
  // Draws come from the main thread, so the calling thread is the main one.
  const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
  const auto thread = static_cast<std::uint32_t>(::syscall(SYS_gettid));
  const auto process = static_cast<std::uint32_t>(::getpid());
  // Unsigned, so the sum wraps. The main thread's id equals the process id on Linux: second 1000
  // and process 50 give 1100.
  return seconds + thread + process;
}

std::int32_t BattleRng::DrawFrom(std::mt19937& generator, std::int32_t lo, std::int32_t hi) {
  // The distribution requires lo <= hi. Returning here leaves the generator where it was.
  if (hi < lo) return lo;
  return std::uniform_int_distribution<std::int32_t>(lo, hi)(generator);
}

std::int32_t BattleRng::Draw(std::int32_t lo, std::int32_t hi) {
  if (Source* source = SourceSlot()) return source->Answer(generator_, lo, hi);
  return DrawFrom(generator_, lo, hi);
}

void BattleRng::SetSourceForTests(Source* source) {
  SourceSlot() = source;
  // Frees a replaced hook only after the slot has stopped pointing at it.
  if (source != HookSlot().get()) HookSlot().reset();
}

bool BattleRng::SourceInstalled() { return SourceSlot() != nullptr; }

void BattleRng::SetHookForTests(Hook hook) {
  if (!hook) {
    SetSourceForTests(nullptr);
    return;
  }
  auto source = std::make_unique<HookSource>(std::move(hook));
  SourceSlot() = source.get();
  HookSlot() = std::move(source);
}

ScriptedDraws::ScriptedDraws(std::vector<std::int32_t> script, FaultHandler on_fault)
    : script_(std::move(script)), on_fault_(std::move(on_fault)) {
  BattleRng::SetSourceForTests(this);
}

ScriptedDraws::~ScriptedDraws() { BattleRng::SetSourceForTests(nullptr); }

void ScriptedDraws::Add(std::initializer_list<std::int32_t> values) {
  script_.insert(script_.end(), values.begin(), values.end());
}

std::int32_t ScriptedDraws::Answer(std::mt19937&, std::int32_t lo, std::int32_t hi) {
  requests_.emplace_back(lo, hi);
  std::string fault;
  std::int32_t value = lo;
  if (next_ >= script_.size()) {
    fault = "scripted draw " + std::to_string(next_) + " requested U(" + std::to_string(lo) + ".." +
            std::to_string(hi) + ") after the script ran out";
  } else {
    // Consumed even when out of range, hence next_ - 1 below: script {7} asked for U(0..5) reports
    // draw 0 and answers 0.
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
      // A handler that returns lets the draw go on with lo.
      on_fault_(fault);
    } else {
      std::fprintf(stderr, "ScriptedDraws: %s\n", fault.c_str());
      std::abort();
    }
  }
  return value;
}

SeededDraws::SeededDraws(std::uint32_t seed) : seed_(seed) { BattleRng::SetSourceForTests(this); }

SeededDraws::~SeededDraws() { BattleRng::SetSourceForTests(nullptr); }

std::uint32_t SeededDraws::Seed() {
  ++built_;
  return seed_;
}

std::int32_t SeededDraws::Answer(std::mt19937& generator, std::int32_t lo, std::int32_t hi) {
  ++count_;
  // Draws from the caller's generator, so the sequence matches an ordinary BattleRng built with
  // the same seed.
  return BattleRng::DrawFrom(generator, lo, hi);
}
