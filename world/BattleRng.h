// The random source of every routine that draws (battle, encounter
// countdown, random walks, field-menu effects). Each call of such a routine
// builds one BattleRng: a Mersenne Twister seeded with the current time in
// seconds plus the calling (main) thread's and the process's identifiers.
// The call hands it on by reference to whatever draws on its behalf, and
// every draw is the next uniform integer of that one generator from a
// closed range. A new call builds a new generator, so calls made within one
// second repeat the same sequence.
//
// One seam replaces the source in tests: an installed Source gives the seed
// of each generator built and answers each draw. ScriptedDraws and
// SeededDraws below install one, so later tests stay deterministic without
// changing the number or order of draws.
#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

class BattleRng {
 public:
  // The generator of one routine call, seeded now (or by the test source).
  BattleRng();
  // A generator of a given seed, as a call made in that second would build.
  explicit BattleRng(std::uint32_t seed);
  BattleRng(const BattleRng&) = delete;
  BattleRng& operator=(const BattleRng&) = delete;

  // The next draw, U(lo..hi), both included. A range with hi < lo gives lo.
  std::int32_t Draw(std::int32_t lo, std::int32_t hi);
  // A percent roll: U(0..99) < rate.
  bool Percent(std::int32_t rate) { return Draw(0, 99) < rate; }

  // The seed of a generator built now: time in seconds + thread id +
  // process id.
  static std::uint32_t CurrentSeed();
  // The real draw of U(lo..hi) from a generator.
  static std::int32_t DrawFrom(std::mt19937& generator, std::int32_t lo, std::int32_t hi);

  // The seam: while a source is installed it seeds every generator built
  // and answers every draw (given the call's own generator to draw from).
  class Source {
   public:
    virtual ~Source() = default;
    virtual std::uint32_t Seed() { return CurrentSeed(); }
    virtual std::int32_t Answer(std::mt19937& generator, std::int32_t lo, std::int32_t hi) = 0;
  };
  static void SetSourceForTests(Source* source);
  static bool SourceInstalled();

  // A shorthand of the seam: a function that answers every draw.
  using Hook = std::function<std::int32_t(std::int32_t lo, std::int32_t hi)>;
  static void SetHookForTests(Hook hook);

 private:
  std::mt19937 generator_;
};

// Test source: answers the draws with a script, in order, and records each
// request. A scripted value outside the requested range, or a draw after the
// script ran out, is a fault: it goes to the fault handler (default: print
// and abort, so a test cannot pass over it) and the draw answers lo.
class ScriptedDraws : public BattleRng::Source {
 public:
  using FaultHandler = std::function<void(const std::string& what)>;
  explicit ScriptedDraws(std::vector<std::int32_t> script, FaultHandler on_fault = nullptr);
  ~ScriptedDraws() override;  // removes the source
  ScriptedDraws(const ScriptedDraws&) = delete;
  ScriptedDraws& operator=(const ScriptedDraws&) = delete;

  // Appends more values to the script.
  void Add(std::initializer_list<std::int32_t> values);
  std::size_t Remaining() const { return script_.size() - next_; }
  std::size_t Used() const { return next_; }
  const std::vector<std::pair<std::int32_t, std::int32_t>>& Requests() const { return requests_; }
  std::size_t Faults() const { return faults_; }

  std::int32_t Answer(std::mt19937& generator, std::int32_t lo, std::int32_t hi) override;

 private:
  std::vector<std::int32_t> script_;
  std::size_t next_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> requests_;
  std::size_t faults_ = 0;
  FaultHandler on_fault_;
};

// Test source: the real source with the seed chosen by the test. Every
// routine call still builds its own generator, now from this seed, so its
// draws follow one another while the same sequence comes back call after
// call, as within one second in play.
class SeededDraws : public BattleRng::Source {
 public:
  explicit SeededDraws(std::uint32_t seed);
  ~SeededDraws() override;
  SeededDraws(const SeededDraws&) = delete;
  SeededDraws& operator=(const SeededDraws&) = delete;
  void SetSeed(std::uint32_t seed) { seed_ = seed; }
  std::size_t Count() const { return count_; }       // draws answered
  std::size_t Generators() const { return built_; }  // generators seeded

  std::uint32_t Seed() override;
  std::int32_t Answer(std::mt19937& generator, std::int32_t lo, std::int32_t hi) override;

 private:
  std::uint32_t seed_;
  std::size_t count_ = 0;
  std::size_t built_ = 0;
};
