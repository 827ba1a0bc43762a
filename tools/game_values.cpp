// Prints the scenario format's tables of the simulated game's values, from the game interface
// list: what each variable is, how the game hands it over and what it means, then the race
// types and the front-end modes by number. tools/simgame/scenario_variables puts the output
// into tests/simgame/README.md.
#include <cstdint>
#include <cstdio>

#include "command_line.h"
#include "host/game_interface.h"

namespace {

// A value type as a scenario writes it.
template <typename Type>
const char* ValueForm();
// The primary template has no body, so a list entry whose row asks for the form of some other type
// fails to build instead of printing a wrong form. Only the four Out kinds ask; the text, byte,
// object, pointer and field rows write their form out and ignore Type.
template <>
const char* ValueForm<int32_t>() {
  return "int";
}
template <>
const char* ValueForm<uint32_t>() {
  return "int or 32-bit unsigned";
}
template <>
const char* ValueForm<float>() {
  return "float";
}

// Starts a table row and leaves it open: two full cells, then the start of the third, with no
// closing bar or newline. The caller finishes it, either with a printf straight after an empty
// meaning or by passing a meaning that already holds the rest of the row and its newline.
void Row(const char* variable, const char* value, const char* meaning) {
  // The texts are arguments and not the format, so a percent sign in them prints as it stands. A
  // bar in them starts a new cell.
  std::printf("| `%s` | %s | %s", variable, value, meaning);
}

}  // namespace

// Stdout carries nothing but the Markdown, in the order it is to be read. Each list macro takes a
// row macro and applies it to its entries; GAME_ROW pastes an entry's Kind onto GAME_ROW_ to
// choose the layout, so a new Kind in the list needs a macro of that name here. The status is 0
// when done, 1 when the last flush fails and 2 for an argument.
int main(int argc, char** argv) {
  const int answered = AnswerCommandLine(
      argc, argv,
      "usage: tarvesk-game-values\n"
      "Prints the scenario format's tables of the game's values, race types and front-end\n"
      "modes, from the game interface list, as Markdown; tools/simgame/scenario_variables\n"
      "puts them into tests/simgame/README.md.\n");
  // The test includes 0 because --help answers 0 and must end here too; only -1 goes on to the
  // tables.
  if (answered >= 0) return answered;
  // Four columns, which every row below must fill: two from Row, and the third and fourth from
  // what follows it.
  std::printf("| Name | Value | Where the game keeps it | Meaning |\n|---|---|---|---|\n");
  // The hooked routines' own results.
#define RESULT_ROW(variable, Name)                                                    \
  Row(variable, "int, always set", "");                                               \
  std::printf("what the hooked routine 0x%06X returns | passed back to the game |\n", \
              tarvesk::host_address::k##Name##Routine);
  // Tick is pasted into kTickRoutine, so the address comes from the host's own constant. The line
  // reads: `tickResult`, then "int, always set", then the routine with its address, then "passed
  // back to the game".
  RESULT_ROW("tickResult", Tick)
  RESULT_ROW("holdSetResult", HoldSet)
  RESULT_ROW("holdClearResult", HoldClear)

#define GAME_ROW_Out(variable, address, Type, argument, meaning) \
  Row(#variable, ValueForm<Type>(), "");                         \
  std::printf("routine 0x%06X (out) | %s |\n", address, meaning);
#define GAME_ROW_OutWith(variable, address, Type, argument, meaning) \
  Row(#variable, ValueForm<Type>(), "");                             \
  std::printf("routine 0x%06X (out, %d) | %s |\n", address, argument, meaning);
#define GAME_ROW_OutByHandle(variable, address, Type, argument, meaning) \
  Row(#variable, ValueForm<Type>(), "");                                 \
  std::printf("routine 0x%06X (out, race handle) | %s |\n", address, meaning);
#define GAME_ROW_OutByPhase(variable, address, Type, argument, meaning) \
  Row(#variable, ValueForm<Type>(), "");                                \
  std::printf("routine 0x%06X (out, %d, duel phase) | %s |\n", address, argument, meaning);
#define GAME_ROW_TextByHandle(variable, address, Type, argument, meaning)            \
  Row(#variable, "text", "");                                                        \
  std::printf(                                                                       \
      "routine 0x%06X (buffer, %d, race handle): at most size - 1 bytes and a NUL, " \
      "unless `textsFillBuffer` | %s |\n",                                           \
      address, argument, meaning);
#define GAME_ROW_Text(variable, address, Type, argument, meaning)              \
  Row(#variable, "text", "");                                                  \
  std::printf(                                                                 \
      "routine 0x%06X (buffer, %d): at most size - 1 bytes and a NUL, unless " \
      "`textsFillBuffer` | %s |\n",                                            \
      address, argument, meaning);
#define GAME_ROW_LowByte(variable, address, Type, argument, meaning)                \
  Row(#variable, "0 to 255, always set", "");                                       \
  std::printf(                                                                      \
      "routine 0x%06X (): its AL; the upper 24 bits of EAX are never-zero garbage " \
      "| %s |\n",                                                                   \
      address, meaning);
#define GAME_ROW_ObjectCall(variable, address, Type, argument, meaning)                      \
  Row(#variable, "int, always set", "");                                                     \
  std::printf("what routine 0x%06X returns, called on the object of `%s` | %s |\n", address, \
              #argument, meaning);
#define GAME_ROW_PointerGlobal(variable, address, Type, argument, meaning)  \
  Row(#variable, "`valid`, `unmapped`, `guard` or a raw 32-bit value", ""); \
  std::printf("global 0x%06X | %s |\n", address, meaning);
#define GAME_ROW_NamePointer(variable, address, Type, argument, meaning)                           \
  Row(#variable, "text; unset: the global holds 0", "");                                           \
  std::printf("global 0x%06X: the car object's address; the name lies %+d bytes from it | %s |\n", \
              address, argument, meaning);
#define GAME_ROW_Field(variable, address, Type, argument, meaning) \
  Row(#variable, "int, always set", "");                           \
  std::printf("field +0x%X of the object of `%s` | %s |\n", address, #argument, meaning);
#define GAME_ROW(Kind, Name, variable, address, Type, argument, meaning) \
  GAME_ROW_##Kind(variable, address, Type, argument, meaning)
  TARVESK_GAME_VALUES(GAME_ROW)
  Row("textsFillBuffer", "int, always set",
      "the text routines | nonzero: they copy like `strncpy`, so a text of size bytes or more "
      "fills the buffer with no NUL |\n");
  // Row puts one pair of backticks around the whole name, so the inner ones close the first name
  // and open the second: two variables share one row, each in its own code span.
  Row("worldCarObject`, `raceCarObject",
      "`valid` (the usual car object, also at the start), `unmapped`, `guard` or a raw 32-bit "
      "value",
      "what the car-name globals hold while the car's name is set | where the car "
      "objects lie; the name is read at the entry's offset from there |\n");
  Row("worldCarNameUnterminated`, `raceCarNameUnterminated", "int, always set",
      "the car names | nonzero: the name has no NUL, its last byte the last readable one "
      "before an unmapped page (world) or a guard page (race) |\n");

  // The leading newline leaves a blank line after the last row, which ends the table above;
  // without it Markdown would take this heading as one more row.
  std::printf("\nRace types (`raceType`):\n\n| Number | Race type |\n|---|---|\n");
// The enumerator goes unused, but the macro must still accept it, since the list passes three
// arguments for each entry.
#define RACE_TYPE_ROW(number, enumerator, name) std::printf("| %d | %s |\n", number, name);
  TARVESK_RACE_TYPES(RACE_TYPE_ROW)
  std::printf("| any other | no type name: the place and the event name only |\n");

  // The list gives only the modes that have a number of their own, so the row for any other number
  // is written by hand after it.
  std::printf("\nFront-end modes (`worldMode`):\n\n| Number | Shows |\n|---|---|\n");
#define FRONT_END_MODE_ROW(number, enumerator, name) std::printf("| %d | %s |\n", number, name);
  TARVESK_FRONT_END_MODES(FRONT_END_MODE_ROW)
  std::printf("| any other | the neutral game presence |\n");

  std::printf(
      "\nThe hooked routines, which the steps call as the game does:\n\n"
      "| Routine | Address | What it is |\n|---|---|---|\n");
// The routine's name is its identifier in the list, turned into text. Addresses are padded to six
// hex digits, so 0x1234 would print as 0x001234.
#define HOOKED_ROW(Name, address, meaning) \
  std::printf("| %s | 0x%06X | %s |\n", #Name, address, meaning);
  TARVESK_HOOKED_ROUTINES(HOOKED_ROW)
  return std::fflush(stdout) == 0 ? 0 : 1;
}
