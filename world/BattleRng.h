// The random source of every routine that draws (battle, encounter
// countdown, random walks, field-menu effects). Each draw builds a new
// Mersenne Twister seeded with the current time in seconds plus the calling
// (main) thread's and the process's identifiers, and draws one uniform
// integer from a closed range; all draws made within one second repeat.
//
// One seam replaces the source in tests: a hook that answers each draw.
// ScriptedDraws and SeededDraws below install it, so later tests stay
// deterministic without changing the number or order of draws.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class BattleRng {
 public:
  // U(lo..hi), both included. A range with hi < lo gives lo.
  static std::int32_t Draw(std::int32_t lo, std::int32_t hi);
  // A percent roll: U(0..99) < rate.
  static bool Percent(std::int32_t rate) { return Draw(0, 99) < rate; }

  // The seed of a draw made now: time in seconds + thread id + process id.
  static std::uint32_t CurrentSeed();
  // The draw a fresh Mersenne Twister seeded with seed gives for lo..hi.
  static std::int32_t DrawWithSeed(std::uint32_t seed, std::int32_t lo, std::int32_t hi);

  // The seam: while set, every Draw is answered by the hook instead.
  using Hook = std::function<std::int32_t(std::int32_t lo, std::int32_t hi)>;
  static void SetHookForTests(Hook hook);
  static bool HookInstalled();
};

// Test source: answers the draws with a script, in order, and records each
// request. A scripted value outside the requested range, or a draw after the
// script ran out, is a fault: it goes to the fault handler (default: print
// and abort, so a test cannot pass over it) and the draw answers lo.
class ScriptedDraws {
 public:
  using FaultHandler = std::function<void(const std::string& what)>;
  explicit ScriptedDraws(std::vector<std::int32_t> script, FaultHandler on_fault = nullptr);
  ~ScriptedDraws();  // removes the hook
  ScriptedDraws(const ScriptedDraws&) = delete;
  ScriptedDraws& operator=(const ScriptedDraws&) = delete;

  // Appends more values to the script.
  void Add(std::initializer_list<std::int32_t> values);
  std::size_t Remaining() const { return script_.size() - next_; }
  std::size_t Used() const { return next_; }
  const std::vector<std::pair<std::int32_t, std::int32_t>>& Requests() const { return requests_; }
  std::size_t Faults() const { return faults_; }

 private:
  std::int32_t Answer(std::int32_t lo, std::int32_t hi);
  std::vector<std::int32_t> script_;
  std::size_t next_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> requests_;
  std::size_t faults_ = 0;
  FaultHandler on_fault_;
};

// Test source: the real draw, but with a seed chosen by the test (each draw
// still builds a new generator, so draws with the same seed repeat, as within
// one second in play).
class SeededDraws {
 public:
  explicit SeededDraws(std::uint32_t seed);
  ~SeededDraws();
  SeededDraws(const SeededDraws&) = delete;
  SeededDraws& operator=(const SeededDraws&) = delete;
  void SetSeed(std::uint32_t seed) { seed_ = seed; }
  std::size_t Count() const { return count_; }

 private:
  std::uint32_t seed_;
  std::size_t count_ = 0;
};
