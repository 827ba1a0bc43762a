/*
 * Prepares at compile time the texts shown for each car, so that FindCar needs one binary search
 * and builds no strings at run time. The brand table is sorted first; ShowEveryCar then walks it
 * in that order and fills a second table row for row. A car therefore has the same index in both,
 * and FindCar depends on that. Two build checks tie the handwritten name lists to the brand table,
 * because a spelling that differs by one byte would otherwise just fail to match.
 */
#include "tables/car_tables.h"

#include "tables/image_keys.h"

namespace tarvesk {

// Keys are the names exactly as the game holds them, in its Latin-1 character set: the two
// Murcielago names carry the single byte 0xE9, and a UTF-8 or plain-e spelling must not match.
constexpr TextTable<57> CarBrandKeys = SortedTable(TextTable<57>{{
    {"Alfa Romeo Brera", "alfa_romeo"},
    {"Aston Martin DB9", "aston_martin"},
    {"Audi Le Mans quattro", "audi"},
    {"BMW M3 GTR", "bmw"},
    {"Chevrolet Camaro Concept", "chevrolet"},
    {"Chevrolet Camaro SS", "chevrolet"},
    {"Chevrolet Chevelle SS", "chevrolet"},
    {"Chevrolet Corvette Z06", "chevrolet"},
    {"Chrysler 300C Hemi SRT8", "chrysler"},
    {"Cop Cruiser", "police"},
    {"Cop SUV", "police"},
    {"Dodge Challenger", "dodge_vintage"},
    {"Dodge Challenger Concept", "dodge"},
    {"Dodge Charger R/T", "dodge_vintage"},
    {"Dodge Charger SRT8", "dodge"},
    {"Dodge Viper SRT-10", "dodge"},
    {"Dump Truck", "truck"},
    {"Fire Truck", "firetruck"},
    {"Ford GT", "ford"},
    {"Ford Mustang GT", "ford"},
    {"Infiniti G35", "infiniti"},
    {"Jaguar XK", "jaguar"},
    {"Koenigsegg CCX", "koenigsegg"},
    {"Lamborghini Gallardo", "lamborghini"},
    {"Lamborghini Murci\xE9"
     "lago",
     "lamborghini"},
    {"Lamborghini Murci\xE9"
     "lago LP640",
     "lamborghini"},
    {"Lexus IS300", "lexus"},
    {"Lotus Elise", "lotus"},
    {"Lotus Europa S", "lotus"},
    {"Mazda RX-7", "mazda"},
    {"Mazda RX-8", "mazda"},
    {"Mazda3 MPS", "mazda"},
    {"Mercedes-Benz CLK 5000", "mercedes"},
    {"Mercedes-Benz SL65 AMG", "mercedes"},
    {"Mercedes-Benz SLR McLaren", "mclaren"},
    {"Mitsubishi Eclipse", "mitsubishi"},
    {"Mitsubishi Eclipse GT", "mitsubishi"},
    {"Mitsubishi Lancer", "mitsubishi"},
    {"Nissan 240 SX", "nissan"},
    {"Nissan 350Z", "nissan"},
    {"Nissan Skyline GT-R R34", "nissan"},
    {"Pagani Zonda F", "pagani"},
    {"Plymouth Hemi Cuda", "plymouth"},
    {"Plymouth Road Runner", "plymouth"},
    {"Pontiac GTO", "pontiac"},
    {"Porsche 911 GT3 RS", "porsche"},
    {"Porsche 911 Turbo", "porsche"},
    {"Porsche Carrera GT", "porsche"},
    {"Porsche Cayman S", "porsche"},
    {"Renault Clio V6", "renault"},
    {"Shelby GT500", "shelby_vintage"},
    {"Subaru Impreza WRX STi", "subaru"},
    {"Toyota Corolla GTS", "toyota"},
    {"Toyota MR2", "toyota"},
    {"Toyota Supra", "toyota"},
    {"Vauxhall Monaro VXR", "vauxhall"},
    {"Volkswagen Golf R32", "volkswagen"},
}});

// Four names appear under two model keys each; every name is also a key above, byte for byte,
// because the race path looks the brand up with it.
constexpr NumberTable<45> CarModelNames = SortedTable(NumberTable<45>{{
    {0x5D83EFCC, "Lexus IS300"},
    {0x237C3A75, "Plymouth Road Runner"},
    {0x67407C77, "Chevrolet Corvette Z06"},
    {0x6B79181D, "Mazda RX-8"},
    {0x5DB5E27D, "Mitsubishi Eclipse GT"},
    {0x384F36E1, "Nissan 350Z"},
    {0x0EA8653A, "Renault Clio V6"},
    {0x473CA60B, "Plymouth Hemi Cuda"},
    {0x63823A17, "Porsche 911 GT3 RS"},
    {0x1D0D78D7, "Chevrolet Camaro SS"},
    {0x1189E08C, "Mazda RX-7"},
    {0x10EA9EF8, "BMW M3 GTR"},
    {0x6042374F, "Aston Martin DB9"},
    {0x69D99C84, "Toyota MR2"},
    {0x45DE3784,
     "Lamborghini Murci\xE9"
     "lago LP640"},
    {0x3D9127B7, "Mazda3 MPS"},
    {0x5CCB3B2A, "Dump Truck"},
    {0x4394ADB7, "Nissan Skyline GT-R R34"},
    {0x118E506E, "Dodge Charger SRT8"},
    {0x15D5A483, "Subaru Impreza WRX STi"},
    {0x0FD6C0C7, "Chevrolet Chevelle SS"},
    {0x2D30E436, "Alfa Romeo Brera"},
    {0x723647D2, "Lamborghini Gallardo"},
    {0x36D68C7F, "Shelby GT500"},
    {0x5DE25998, "Dodge Charger R/T"},
    {0x45281DEB, "Porsche Cayman S"},
    {0x75F5ADFE, "Mitsubishi Lancer"},
    {0x3B3FF82C, "Lotus Europa S"},
    {0x08B26441, "Toyota Supra"},
    {0x1AA3382B, "Chevrolet Corvette Z06"},
    {0x57D1896F, "Chrysler 300C Hemi SRT8"},
    {0x58FC96B9, "Ford Mustang GT"},
    {0x5CAEC3B2, "Mercedes-Benz SLR McLaren"},
    {0x5BBE875C, "Mitsubishi Eclipse"},
    {0x4F3A2698, "Mercedes-Benz SL65 AMG"},
    {0x4DFC5F4A, "Dodge Challenger Concept"},
    {0x1F3E6BB0, "Dodge Challenger Concept"},
    {0x35B63534,
     "Lamborghini Murci\xE9"
     "lago"},
    {0x23385707, "Mitsubishi Lancer"},
    {0x533C3D97, "Shelby GT500"},
    {0x780568E2, "Jaguar XK"},
    {0x1B3530EA, "Dodge Viper SRT-10"},
    {0x0C16D5AB, "Nissan 240 SX"},
    {0x35DD6A00, "Chevrolet Camaro Concept"},
    {0x0D2406A1, "Koenigsegg CCX"},
}});

// Not constexpr on purpose: reaching it while compiling stops the build.
void ImageKeyTooLongForDiscord();

namespace {

// Taken from the brand table, so the row-for-row table below grows with it when a car is added.
constexpr std::size_t kCarCount = CarBrandKeys.size();

// The world spells these two names in plain ASCII (the game's Latin-1 0xE9 shows wrongly).
constexpr TextRow kAsciiWorldNames[] = {
    {"Lamborghini Murci\xE9"
     "lago",
     "Lamborghini Murcielago"},
    {"Lamborghini Murci\xE9"
     "lago LP640",
     "Lamborghini Murcielago LP640"},
};

// Joins the prefix and a brand key: "bmw" becomes "car_bmw", 7 characters with the NUL at index 7.
// Being consteval, it leaves no work for run time, and a key that does not fit is a build error,
// not a cut-off text.
consteval void PutImageKey(char (&key)[kCarImageKeySize], const char* brand) {
  std::size_t length = 0;
  // The prefix needs no length test of its own: a write past the array's end is not a constant
  // expression, so it would stop the build too.
  for (const char* prefix = kCarImageKeyPrefix; *prefix != '\0'; ++prefix) key[length++] = *prefix;
  for (; *brand != '\0'; ++brand) {
    // Tested before the byte is stored. At length 32 only the NUL's slot is left, so a brand key
    // may have at most 28 characters after the 4 of the prefix; "shelby_vintage" makes 18 in all.
    if (length == kCarImageKeySize - 1) ImageKeyTooLongForDiscord();
    key[length++] = *brand;
  }
  key[length] = '\0';
}

// A function cannot return a bare array, so the rows are wrapped in a struct.
struct CarsShownTable {
  CarShown rows[kCarCount];
};

consteval CarsShownTable ShowEveryCar() {
  // Zeroes every row first: the bytes after each key's NUL are not written again, and a
  // compile-time constant may not hold uninitialised ones.
  CarsShownTable table = {};
  for (std::size_t at = 0; at < kCarCount; ++at) {
    const TextRow& car = CarBrandKeys.rows[at];
    PutImageKey(table.rows[at].imageKey, car.value);
    // Only the pointer is stored. It points at a string literal, which lives as long as the
    // program, and it stays in place for a car without an ASCII spelling.
    table.rows[at].worldName = car.key;
    for (const TextRow& ascii : kAsciiWorldNames) {
      // Compares the bytes, not the addresses: equal string literals need not be the same object.
      if (lookup_detail::CompareText(ascii.key, car.key) == 0)
        table.rows[at].worldName = ascii.value;
    }
  }
  return table;
}

// At the same place as each car's row of CarBrandKeys.
constexpr CarsShownTable kCarsShown = ShowEveryCar();

// Guards against a mistyped key in kAsciiWorldNames. ShowEveryCar would silently skip such a row
// and leave the Latin-1 name in worldName.
constexpr bool EveryAsciiNameIsACar() {
  for (const TextRow& ascii : kAsciiWorldNames) {
    bool found = false;
    for (const TextRow& car : CarBrandKeys.rows) {
      if (lookup_detail::CompareText(ascii.key, car.key) == 0) found = true;
    }
    if (!found) return false;
  }
  return true;
}
static_assert(EveryAsciiNameIsACar(), "an ASCII spelling of a name the brand table lacks");

// Checks one direction only: each model name must be a brand key, but a brand key such as "Cop
// SUV" may have no model key. Names may repeat among the models, as only their numbers must be
// unique.
constexpr bool EveryModelNameHasABrand() {
  for (const NumberRow& model : CarModelNames.rows) {
    bool found = false;
    for (const TextRow& brand : CarBrandKeys.rows) {
      if (lookup_detail::CompareText(brand.key, model.value) == 0) found = true;
    }
    if (!found) return false;
  }
  return true;
}
static_assert(EveryModelNameHasABrand(), "a model name without a brand key shows no car image");

}  // namespace

// The result points into constant data, so the caller never frees it and may keep it. A null name
// is answered by FindRow, before any text is read.
const CarShown* FindCar(const char* name) {
  const TextRow* const row = CarBrandKeys.FindRow(name);
  // The row's distance from the start of the table is its index: "BMW M3 GTR" sorts to place 3, so
  // rows[3] of kCarsShown is returned. Both tables must keep the same order.
  return row != nullptr ? &kCarsShown.rows[row - CarBrandKeys.rows] : nullptr;
}

}  // namespace tarvesk
