// korvanel-e2e sound: the samples that SDL's disk audio driver wrote while the game ran, judged
// against what the game asks of the speaker, and their order against the headless run's tone log.
#include "tests/e2e/commands.h"
#include "tests/e2e/report.h"
#include "tests/e2e/sound_verdicts.h"
#include "tests/e2e/text_file.h"

namespace e2e {

int SoundCommand(const Arguments& arguments) {
  Report report(arguments.One("lane"));
  const std::vector<Sound> sounds = FindSounds(ReadSamples(arguments.One("samples")), 48000);
  const std::vector<Event> expected = FindEvents(SoundsFromToneLog(ReadTextFile(arguments.One("tones"))));
  for (const Verdict& verdict : JudgeSound(sounds, expected)) {
    if (verdict.ok) {
      report.Pass(verdict.check, verdict.detail);
    } else {
      report.Fail(verdict.check, verdict.detail);
    }
  }
  return report.Failures() == 0 ? 0 : 1;
}

}  // namespace e2e
