// make_collection: writes a synthetic MKC text export for benchmarks.
//
//   make_collection (--recipes N | --megabytes M) [--seed S] [--output FILE]
//                   [--kind standard|real|random|mixed] [--adversarial]
//
// Every record is one line of 50 quoted fields, ended by CR LF, laid out as
// the recipe program exports them: the title in field 1, 0 to 3 categories in
// fields 3 to 5 (an unset one as "BLANK" or empty), directions in fields 13
// and 14, the servings in field 15, up to 16 ingredients in fields 16 to 31
// and further directions in fields 32 to 50, with empty fields in between.
// Ingredients come in every form the converter's splitter meets: whole
// numbers, fractions, mixed numbers written with "-" and with a blank,
// decimals, no quantity at all, unit words it remaps or refuses, and texts
// longer than the import format keeps.
//
// That is the standard kind of collection. --kind picks another:
//   real    recipes as cooks keep them: plain titles, one to three
//           categories, 5 to 16 ingredients with the quantities and units
//           of everyday cooking, and directions of a few sentences;
//   random  the 50 quoted fields and the CR LF of every line, but each field
//           0 to 50 random bytes, any but the quote, CR and LF;
//   mixed   records of the three kinds above, interleaved at random.
//
// --adversarial makes every record a test of the converter's rules rather
// than a real-looking recipe: fields longer than 50 characters, quotes and
// commas inside fields and between them, text after a closing quote, lone
// CRs, LF-only line ends, bytes above 127, NUL and byte 26, lines with more
// or fewer than 50 fields or with bytes before their first quote, empty
// lines, quantity texts too long to remember or unreadable, every unit
// spelling the converter treats apart, servings far out of range and
// directions without a blank; the last line has no line feed.
//
// The same arguments always give the same bytes: the generator draws from
// its own pseudo-random sequence, not from the standard library's
// distributions, whose results differ between library versions.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kFieldCount = 50;
constexpr int kTitleField = 1;
constexpr std::array<int, 3> kCategoryFields = {3, 4, 5};
constexpr int kServingsField = 15;
constexpr int kFirstIngredientField = 16;
constexpr int kIngredientFields = 16;
// Direction fields in the order the converter reads them.
constexpr std::array<int, 21> kDirectionFields = {13, 14, 32, 33, 34, 35, 36,
                                                  37, 38, 39, 40, 41, 42, 43,
                                                  44, 45, 46, 47, 48, 49, 50};
// The export cuts every field to this many characters.
constexpr std::size_t kFieldCapacity = 50;
constexpr std::uint64_t kBytesPerMegabyte = 1000 * 1000;

// SplitMix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // A whole number from 0 to n - 1. REQUIRES: n > 0.
  int Below(int n) {
    return static_cast<int>(Next() % static_cast<std::uint64_t>(n));
  }

  // True with the probability percent / 100.
  bool Percent(int percent) { return Below(100) < percent; }

  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(N)))];
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 24> kTitleAdjectives = {
    "Grandma's", "Spicy",         "Quick",   "Easy",    "Baked",  "Creamy",
    "Southern",  "Old-Fashioned", "Hearty",  "Lemon",   "Garlic", "Honey",
    "Smoked",    "Stuffed",       "Crispy",  "Country", "Fresh",  "Roast",
    "Sweet",     "Savory",        "Holiday", "Summer",  "Golden", "Mexican"};
constexpr std::array<std::string_view, 24> kTitleNouns = {
    "Chicken Soup", "Pancakes",   "Beef Stew",    "Meat Loaf",
    "Apple Pie",    "Cornbread",  "Chili",        "Pot Roast",
    "Coleslaw",     "Casserole",  "Muffins",      "Pound Cake",
    "Potato Salad", "Fried Rice", "Lasagna",      "Biscuits",
    "Pork Chops",   "Salsa",      "Banana Bread", "Clam Chowder",
    "Shortcake",    "Gumbo",      "Dumplings",    "Brownies"};
constexpr std::array<std::string_view, 8> kTitleSuffixes = {
    "",
    "",
    "",
    " II",
    " with Gravy",
    " (Low Fat)",
    " for a Crowd",
    " and Vegetables in a Rich Homemade Sauce"};

// Categories as users typed them: mixed case, two words, too long, a
// leading blank.
constexpr std::array<std::string_view, 16> kCategories = {
    "soups",      "POULTRY",    "Breakfast", "Quick Bread",
    "Main Dish",  "beef",       "Desserts",  "VEGETABLES",
    "Salads",     "Breads",     "Drinks",    "pork",
    "Casseroles", "Appetizers", " Seafood",  "Mediterranean"};

constexpr std::array<std::string_view, 12> kServings = {
    "4", "6", "8", " 4", "12", "2", "$A", "", "1", "100", "6 ", "0"};

// Unit words: accepted codes, those the converter remaps, words that become
// part of the ingredient, and a few it warns about.
constexpr std::array<std::string_view, 36> kUnits = {
    "c",      "c.",     "cup",   "cups",   "T",       "Tbsp",
    "Tbsp.",  "tbsp.",  "tsp",   "tsp.",   "t",       "oz",
    "oz.",    "lb",     "lbs.",  "pd",     "qt",      "pt",
    "g",      "kg",     "ml",    "lg",     "md",      "med",
    "sm",     "can",    "pkg.",  "cloves", "pinch",   "dash",
    "slices", "stalks", "bunch", "jar",    "carrots", "heaping-tablespoon"};

constexpr std::array<std::string_view, 32> kFoods = {
    "flour",
    "sugar",
    "salt",
    "butter, melted",
    "eggs, beaten",
    "milk",
    "garlic, minced",
    "onion, chopped",
    "carrots, sliced",
    "baking soda",
    "chicken broth",
    "water",
    "tomato sauce",
    "brown sugar, packed",
    "celery -diced",
    "vanilla",
    "cheddar cheese, grated",
    "ground beef",
    "potatoes, peeled and cubed",
    "black pepper",
    "olive oil",
    "parsley",
    "sour cream",
    "bay leaf",
    "lemon juice",
    "green pepper -chopped",
    "rice",
    "cinnamon",
    "finely chopped fresh flat-leaf parsley",
    "boneless skinless chicken breast halves, cut in strips",
    "Garlic",
    "buttermilk"};

constexpr std::array<std::string_view, 8> kNoQuantityIngredients = {
    "Salt to taste",  " pepper to taste", "*    finely chopped chives", "x",
    "Oil for frying", ".Paprika",         "Parsley for garnish",        "a   "};

constexpr std::array<std::string_view, 40> kDirectionWords = {
    "Preheat", "oven",   "to",       "350",         "degrees", "Mix",
    "the",     "flour",  "and",      "sugar",       "in",      "a",
    "large",   "bowl;",  "stir",     "until",       "smooth",  "Add",
    "eggs,",   "one",    "at",       "time,",       "beating", "well",
    "after",   "each",   "Bake",     "for",         "30",      "minutes",
    "or",      "golden", "brown",    "Simmer",      "covered", "over",
    "low",     "heat,",  "stirring", "occasionally"};

// The text of one field, cut as the export cuts it. Quotes inside a field
// would change the record's layout, so generated texts hold none.
void AppendField(std::string_view text, std::string& line) {
  line += '"';
  line += text.substr(0, kFieldCapacity);
  line += '"';
}

void AppendNumber(int value, std::string& text) {
  char digits[12];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;
  text.append(digits, end);
}

std::string MakeTitle(Random& random) {
  std::string title;
  if (random.Percent(30)) {
    title += random.Pick(kTitleAdjectives);
    title += ' ';
  }
  title += random.Pick(kTitleNouns);
  title += random.Pick(kTitleSuffixes);
  if (random.Percent(25)) {
    for (char& c : title) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return title;
}

// One of the quantity forms, followed by the blank that ends it.
void AppendQuantity(Random& random, std::string& text) {
  constexpr std::array<int, 4> kDenominators = {2, 3, 4, 8};
  int whole = 1 + random.Below(random.Percent(10) ? 500 : 6);
  int denominator = random.Pick(kDenominators);
  int numerator = 1 + random.Below(denominator - 1);
  int form = random.Below(100);
  if (form < 50) {  // whole
    AppendNumber(whole, text);
  } else if (form < 70) {  // fraction
    AppendNumber(numerator, text);
    text += '/';
    AppendNumber(denominator, text);
  } else if (form < 92) {  // mixed, mostly with "-", else with a blank
    AppendNumber(whole, text);
    text += form < 85 ? '-' : ' ';
    AppendNumber(numerator, text);
    text += '/';
    AppendNumber(denominator, text);
  } else {  // decimal
    AppendNumber(whole, text);
    text += '.';
    AppendNumber(random.Below(100), text);
  }
  text += ' ';
}

std::string MakeIngredient(Random& random) {
  if (random.Percent(8)) {
    return std::string(random.Pick(kNoQuantityIngredients));
  }
  std::string text;
  AppendQuantity(random, text);
  if (random.Percent(85)) {
    text += random.Pick(kUnits);
    text += ' ';
  }
  text += random.Pick(kFoods);
  return text;
}

// One sentence of 4 to 12 words, capitalised and ended by a full stop.
void AppendSentence(Random& random, std::string& text) {
  int words = 4 + random.Below(9);
  for (int i = 0; i < words; ++i) {
    if (!text.empty()) text += ' ';
    std::size_t start = text.size();
    text += random.Pick(kDirectionWords);
    if (i == 0 && text[start] >= 'a' && text[start] <= 'z') {
      text[start] = static_cast<char>(text[start] - 'a' + 'A');
    }
  }
  if (text.back() == ',' || text.back() == ';') text.pop_back();
  text += '.';
}

// The directions as the recipe program stores them: a few sentences wrapped
// at word boundaries into lines of at most one field, mostly a handful of
// lines and now and then all 21.
std::array<std::string, kDirectionFields.size()> MakeDirections(
    Random& random) {
  int sentences = random.Percent(10) ? 8 + random.Below(12) : random.Below(6);
  std::string text;
  for (int i = 0; i < sentences; ++i) AppendSentence(random, text);
  std::size_t width = 40 + static_cast<std::size_t>(random.Below(11));
  std::array<std::string, kDirectionFields.size()> lines;
  std::size_t count = 0;
  std::string_view rest = text;
  while (!rest.empty() && count < lines.size()) {
    std::size_t cut = rest.size();
    if (cut > width) {
      cut = rest.substr(0, width + 1).rfind(' ');
      if (cut == std::string_view::npos || cut == 0) cut = width;
    }
    lines[count++] = rest.substr(0, cut);
    rest.remove_prefix(cut);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return lines;
}

// Ingredient fields that each meet one rule of the converter head on.
constexpr std::array<std::string_view, 40> kHardIngredients = {
    "123456789012 c flour",
    "1/0 c sugar",
    "- c milk",
    "// tsp salt",
    "1- T oil",
    "9999999/3 c water",
    "1/2 tsp garlic powder",
    "2 cl garlic",
    "2 cloves",
    "2 CLOVES",
    "3 Cloves Garlic",
    "1 Tb butter",
    "1 tB butter",
    "1 TB butter",
    "1 T",
    "1 t",
    "1 CARROTS",
    "2 carr",
    "1 bay leaf",
    "2 eg",
    "1 x",
    "1 me onion",
    "1 sm potato",
    "2 ja jam",
    "1 cu rice",
    "1 c.",
    "1 ca soup",
    "1 pc salt",
    "1 pi salt",
    "1 0z cheese",
    "1 da pepper",
    "1 pa yeast",
    "2 sl bread",
    "1 lg -eggs -beaten",
    "1 box -a -b",
    "0 c nothing",
    "1",
    "-",
    "1 c ",
    "500001 lb beef"};
constexpr std::array<std::string_view, 10> kHardServings = {
    "$FFFF", "-1", "99999", "+12", " $1F", "0x10", "$", "  7", "9999", "10000"};
// Bytes that steer the reader or that it must pass through unchanged.
constexpr std::string_view kHardBytes = "\",\r\x80\xff\xc3\xa9\x1a -/. aZ09";

// A text of 0 to 80 bytes, mostly letters and blanks, with the bytes above
// mixed in; a NUL now and then.
std::string HardText(Random& random) {
  std::string text;
  int size = random.Below(81);
  for (int i = 0; i < size; ++i) {
    int kind = random.Below(100);
    if (kind < 60) {
      text += static_cast<char>('a' + random.Below(26));
    } else if (kind < 75) {
      text += ' ';
    } else if (kind < 77) {
      text += '\0';
    } else {
      text += kHardBytes[static_cast<std::size_t>(
          random.Below(static_cast<int>(kHardBytes.size())))];
    }
  }
  return text;
}

// The fields of one record, numbered from 1 as the export numbers them.
class Record {
 public:
  std::string& Field(int number) {
    return fields_[static_cast<std::size_t>(number - 1)];
  }

  void Clear() {
    for (std::string& field : fields_) field.clear();
  }

  // Appends the record as one line of the export.
  void AppendLine(std::string& line) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (i > 0) line += ',';
      AppendField(fields_[i], line);
    }
    line += "\r\n";
  }

  // Appends the record as a line the export would never write: fields not
  // cut, odd bytes between them, too many or too few, odd line ends.
  void AppendHardLine(Random& random, bool first, std::string& line) const {
    if (!first && random.Percent(3)) {
      line += random.Percent(50) ? "\r\n" : "\n";  // an empty line
    }
    if (!first && random.Percent(5)) line += "junk, \x1a";
    std::size_t count = fields_.size();
    if (random.Percent(10))
      count = 1 + static_cast<std::size_t>(random.Below(60));
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& text = i < fields_.size() ? fields_[i] : fields_[0];
      if (i > 0) line += random.Percent(3) ? ",," : ",";
      line += '"';
      line += text;
      line += '"';
      if (random.Percent(2)) line += " after";
      if (random.Percent(1)) line += "\r";
    }
    line += random.Percent(20) ? "\n" : "\r\n";
  }

 private:
  std::array<std::string, kFieldCount> fields_;
};

void MakeCategories(Random& random, Record& record) {
  int categories = random.Below(static_cast<int>(kCategoryFields.size()) + 1);
  for (int i = 0; i < static_cast<int>(kCategoryFields.size()); ++i) {
    std::string& field =
        record.Field(kCategoryFields[static_cast<std::size_t>(i)]);
    if (i < categories) {
      field = random.Pick(kCategories);
    } else if (random.Percent(50)) {
      field = "BLANK";
    }
  }
}

// Mostly 2 to 11 ingredients, now and then anything up to all 16, with an
// empty field here and there between two of them.
void MakeIngredients(Random& random, Record& record) {
  int count = random.Percent(10) ? random.Below(kIngredientFields + 1)
                                 : 2 + random.Below(10);
  int number = kFirstIngredientField;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && random.Percent(5)) ++number;
    if (number >= kFirstIngredientField + kIngredientFields) break;
    record.Field(number++) = MakeIngredient(random);
  }
}

void MakeDirectionFields(Random& random, Record& record) {
  std::size_t slot = 0;
  for (const std::string& line : MakeDirections(random)) {
    if (line.empty()) break;
    if (slot > 0 && random.Percent(5)) ++slot;
    if (slot >= kDirectionFields.size()) break;
    record.Field(kDirectionFields[slot++]) = line;
  }
}

// Fills one recipe; the fields not named here stay empty.
void MakeRecord(Random& random, Record& record) {
  record.Clear();
  record.Field(kTitleField) = MakeTitle(random);
  MakeCategories(random, record);
  record.Field(kServingsField) = random.Pick(kServings);
  MakeIngredients(random, record);
  MakeDirectionFields(random, record);
}

// Fills one recipe and then replaces a part of its fields with hard cases.
void MakeHardRecord(Random& random, Record& record) {
  MakeRecord(random, record);
  for (int number = 1; number <= kFieldCount; ++number) {
    std::string& field = record.Field(number);
    if (number == kServingsField && random.Percent(30)) {
      field = random.Pick(kHardServings);
    } else if (number >= kFirstIngredientField &&
               number < kFirstIngredientField + kIngredientFields &&
               random.Percent(30)) {
      field = random.Pick(kHardIngredients);
    } else if (random.Percent(15)) {
      field = HardText(random);
    } else if (random.Percent(3)) {
      field = std::string(50 + static_cast<std::size_t>(random.Below(20)),
                          'w');  // no blank to break at
    }
  }
}

// The real kind: what a cook's own collection holds.
constexpr std::array<std::string_view, 12> kRealCooks = {
    "Mom's",       "Grandma's", "Aunt Ruth's", "Nana's",
    "Uncle Joe's", "Betty's",   "Dad's",       "Mrs. Hall's",
    "Helen's",     "Grandpa's", "Carol's",     "Edna's"};
constexpr std::array<std::string_view, 16> kRealStyles = {
    "Easy",        "Baked",   "Homemade",  "Old-Fashioned", "Creamy", "Quick",
    "Slow Cooker", "Country", "Lemon",     "Cheesy",        "Best",   "Spiced",
    "Glazed",      "Sunday",  "Farmhouse", "Blue Ribbon"};
constexpr std::array<std::string_view, 40> kRealDishes = {
    "Chicken Soup",
    "Meat Loaf",
    "Apple Crisp",
    "Banana Bread",
    "Beef Stew",
    "Potato Salad",
    "Chocolate Chip Cookies",
    "Macaroni and Cheese",
    "Pot Roast",
    "Cornbread",
    "Chili",
    "Tuna Casserole",
    "Pumpkin Pie",
    "Coleslaw",
    "Zucchini Bread",
    "Sloppy Joes",
    "Pancakes",
    "Green Bean Casserole",
    "Deviled Eggs",
    "Sugar Cookies",
    "Split Pea Soup",
    "Chicken and Dumplings",
    "Peach Cobbler",
    "Stuffed Peppers",
    "Carrot Cake",
    "Baked Beans",
    "Swedish Meatballs",
    "Cabbage Rolls",
    "Lemon Bars",
    "Shepherd's Pie",
    "Waldorf Salad",
    "Oatmeal Cookies",
    "Ham and Bean Soup",
    "Fudge",
    "Pecan Pie",
    "Scalloped Potatoes",
    "Chicken Pot Pie",
    "Dinner Rolls",
    "Strawberry Jam",
    "Tomato Soup"};
constexpr std::array<std::string_view, 14> kRealCategories = {
    "Soups",  "Poultry",   "Beef",       "Desserts",   "Cookies",
    "Breads", "Salads",    "Vegetables", "Casseroles", "Pies",
    "Main",   "Breakfast", "Pork",       "Holiday"};
constexpr std::array<std::string_view, 10> kRealServings = {
    "4", "6", "8", "4", "6", "2", "10", "12", "24", "1"};
// Quantities weighted by how often recipes use them.
constexpr std::array<std::string_view, 24> kRealQuantities = {
    "1",   "1",     "1",     "2",  "2",  "1/2", "1/2", "1/4",
    "3/4", "1 1/2", "1-1/2", "3",  "4",  "1/3", "2/3", "6",
    "8",   "1/8",   "2 1/2", "12", "10", "16",  "5",   "1-1/4"};
// A unit word, where the ingredient has one, and the foods it goes with.
struct RealIngredient {
  std::string_view unit;
  std::string_view food;
};
constexpr std::array<RealIngredient, 48> kRealIngredients = {{
    {"c", "all-purpose flour"},
    {"c", "sugar"},
    {"c", "milk"},
    {"c", "brown sugar, packed"},
    {"c", "chopped onion"},
    {"c", "chicken broth"},
    {"c", "water"},
    {"c", "shredded cheddar cheese"},
    {"c", "chopped walnuts"},
    {"c", "uncooked rice"},
    {"T", "butter"},
    {"T", "vegetable oil"},
    {"T", "lemon juice"},
    {"T", "cornstarch"},
    {"T", "chopped fresh parsley"},
    {"t", "salt"},
    {"t", "baking soda"},
    {"t", "baking powder"},
    {"t", "vanilla extract"},
    {"t", "ground cinnamon"},
    {"t", "black pepper"},
    {"tsp", "dried thyme"},
    {"tsp", "garlic powder"},
    {"tbsp", "Worcestershire sauce"},
    {"tbsp", "soy sauce"},
    {"lb", "ground beef"},
    {"lb", "boneless chicken breasts"},
    {"lb", "potatoes, peeled and cubed"},
    {"lb", "carrots, sliced"},
    {"oz", "cream cheese, softened"},
    {"oz", "semisweet chocolate chips"},
    {"oz", "egg noodles"},
    {"can", "cream of mushroom soup"},
    {"can", "diced tomatoes"},
    {"can", "kidney beans, drained"},
    {"pkg", "frozen peas"},
    {"pkg", "dry onion soup mix"},
    {"cloves", "garlic, minced"},
    {"md", "onion, chopped"},
    {"lg", "eggs"},
    {"lg", "green pepper -chopped"},
    {"sm", "head cabbage"},
    {"qt", "chicken stock"},
    {"pt", "heavy cream"},
    {"pinch", "nutmeg"},
    {"", "eggs, beaten"},
    {"", "stalks celery, diced"},
    {"", "bay leaves"},
}};
constexpr std::array<std::string_view, 6> kRealUnmeasured = {
    "Salt and pepper to taste",
    "Parsley for garnish",
    "Oil for frying",
    "Whipped cream, optional",
    "Paprika",
    "Pastry for a 9-inch pie"};
constexpr std::array<std::string_view, 32> kRealSentences = {
    "Preheat the oven to 350 degrees.",
    "Grease a 9 x 13 inch baking dish.",
    "In a large bowl, mix the flour, sugar and salt.",
    "Cut in the butter until the mixture is crumbly.",
    "Beat the eggs with the milk and stir into the dry ingredients.",
    "Brown the meat in a heavy skillet and drain off the fat.",
    "Add the onion and garlic and cook until tender.",
    "Stir in the remaining ingredients and bring to a boil.",
    "Reduce the heat, cover and simmer for 45 minutes.",
    "Pour into the prepared pan.",
    "Bake for 30 to 35 minutes or until golden brown.",
    "Cool on a wire rack before slicing.",
    "Serve hot with crusty bread.",
    "Season to taste with salt and pepper.",
    "Drop by rounded teaspoons onto an ungreased cookie sheet.",
    "Chill for at least two hours before serving.",
    "Place the chicken in a large pot and cover with water.",
    "Remove the chicken, cool, and cut the meat from the bones.",
    "Return the meat to the pot with the vegetables.",
    "Cook until the noodles are tender, about 10 minutes.",
    "Whisk the cornstarch into a little cold water and stir it in.",
    "Spoon the filling into the crust and cover with the top crust.",
    "Cut slits in the top to let the steam escape.",
    "Toss the dressing with the vegetables and refrigerate.",
    "Mash the potatoes with the butter and milk.",
    "Spread the frosting over the cooled cake.",
    "Knead the dough on a floured board until smooth.",
    "Let rise in a warm place until doubled, about 1 hour.",
    "Shape into rolls and place in a greased pan.",
    "Stir often so that it does not stick.",
    "Freezes well.",
    "Grandma always doubled this for the holidays."};

std::string MakeRealTitle(Random& random) {
  std::string title;
  const int form = random.Below(100);
  if (form < 20) {
    title += random.Pick(kRealCooks);
    title += ' ';
  } else if (form < 50) {
    title += random.Pick(kRealStyles);
    title += ' ';
  }
  title += random.Pick(kRealDishes);
  return title;
}

std::string MakeRealIngredient(Random& random) {
  if (random.Percent(6)) return std::string(random.Pick(kRealUnmeasured));
  std::string text(random.Pick(kRealQuantities));
  const RealIngredient& ingredient = random.Pick(kRealIngredients);
  text += ' ';
  if (!ingredient.unit.empty()) {
    text += ingredient.unit;
    text += ' ';
  }
  text += ingredient.food;
  return text;
}

// A few sentences, wrapped at word boundaries into lines of at most one
// field, as the recipe program stores them.
void MakeRealDirections(Random& random, Record& record) {
  std::string text;
  const int sentences = 2 + random.Below(7);
  for (int i = 0; i < sentences; ++i) {
    if (!text.empty()) text += ' ';
    text += random.Pick(kRealSentences);
  }
  std::size_t slot = 0;
  std::string_view rest = text;
  while (!rest.empty() && slot < kDirectionFields.size()) {
    std::size_t cut = rest.size();
    if (cut > kFieldCapacity) {
      cut = rest.substr(0, kFieldCapacity + 1).rfind(' ');
      if (cut == std::string_view::npos || cut == 0) cut = kFieldCapacity;
    }
    record.Field(kDirectionFields[slot++]) = rest.substr(0, cut);
    rest.remove_prefix(cut);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
}

// Fills one recipe of the real kind; the fields not named here stay empty.
void MakeRealRecord(Random& random, Record& record) {
  record.Clear();
  record.Field(kTitleField) = MakeRealTitle(random);
  const int categories = 1 + random.Below(3);
  for (int i = 0; i < static_cast<int>(kCategoryFields.size()); ++i) {
    record.Field(kCategoryFields[static_cast<std::size_t>(i)]) =
        i < categories ? random.Pick(kRealCategories) : "BLANK";
  }
  record.Field(kServingsField) = random.Pick(kRealServings);
  const int ingredients = 5 + random.Below(12);
  for (int i = 0; i < ingredients; ++i) {
    record.Field(kFirstIngredientField + i) = MakeRealIngredient(random);
  }
  MakeRealDirections(random, record);
}

// Fills every field of one record with 0 to 50 random bytes, none of which
// is a quote, CR or LF, so that the line keeps its 50 fields.
void MakeRandomRecord(Random& random, Record& record) {
  for (int number = 1; number <= kFieldCount; ++number) {
    std::string& field = record.Field(number);
    field.clear();
    const int size = random.Below(static_cast<int>(kFieldCapacity) + 1);
    while (static_cast<int>(field.size()) < size) {
      const char byte = static_cast<char>(random.Below(256));
      if (byte != '"' && byte != '\r' && byte != '\n') field += byte;
    }
  }
}

enum class Kind { kStandard, kReal, kRandom, kMixed };

// Fills one record of `kind`; a mixed collection draws the kind of each.
void MakeRecordOfKind(Kind kind, Random& random, Record& record) {
  if (kind == Kind::kMixed) kind = static_cast<Kind>(random.Below(3));
  switch (kind) {
    case Kind::kReal:
      return MakeRealRecord(random, record);
    case Kind::kRandom:
      return MakeRandomRecord(random, record);
    default:
      return MakeRecord(random, record);
  }
}

bool ParseKind(std::string_view name, Kind* kind) {
  constexpr std::array<std::string_view, 4> kNames = {"standard", "real",
                                                      "random", "mixed"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) {
      *kind = static_cast<Kind>(i);
      return true;
    }
  }
  return false;
}

struct Options {
  std::uint64_t recipes = 0;
  std::uint64_t bytes = 0;
  std::uint64_t seed = 1;
  const char* output = nullptr;
  Kind kind = Kind::kStandard;
  bool adversarial = false;
};

bool ParseNumber(const char* text, std::uint64_t* value) {
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, *value);
  return error == std::errc() && stop == end && stop != text;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; i += 2) {
    std::string_view name = argv[i];
    if (name == "--adversarial") {
      options->adversarial = true;
      --i;  // a flag without a value
      continue;
    }
    if (i + 1 == argc) return false;
    const char* value = argv[i + 1];
    std::uint64_t number = 0;
    if (name == "--output") {
      options->output = value;
    } else if (name == "--kind") {
      if (!ParseKind(value, &options->kind)) return false;
    } else if (!ParseNumber(value, &number)) {
      return false;
    } else if (name == "--recipes") {
      options->recipes = number;
    } else if (name == "--megabytes") {
      options->bytes = number * kBytesPerMegabyte;
    } else if (name == "--seed") {
      options->seed = number;
    } else {
      return false;
    }
  }
  // The hard cases are built on standard records.
  if (options->adversarial && options->kind != Kind::kStandard) return false;
  return (options->recipes > 0) != (options->bytes > 0);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(
        "usage: make_collection (--recipes N | --megabytes M) [--seed S] "
        "[--output FILE] [--kind standard|real|random|mixed] "
        "[--adversarial]\n",
        stderr);
    return 2;
  }
  std::FILE* out = options.output ? std::fopen(options.output, "wb") : stdout;
  if (out == nullptr) {
    std::perror(options.output);
    return 1;
  }
  Random random(options.seed);
  Record record;
  std::string line;
  std::uint64_t written = 0;
  for (std::uint64_t recipe = 0;
       options.bytes > 0 ? written < options.bytes : recipe < options.recipes;
       ++recipe) {
    line.clear();
    if (options.adversarial) {
      MakeHardRecord(random, record);
      record.AppendHardLine(random, recipe == 0, line);
    } else {
      MakeRecordOfKind(options.kind, random, record);
      record.AppendLine(line);
    }
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) break;
    written += line.size();
  }
  // A last record cut off inside a field, with no line feed.
  constexpr std::string_view kCutOffRecord = "\"Cut Off Recipe\",\"\",\"Sou";
  if (options.adversarial) {
    std::fwrite(kCutOffRecord.data(), 1, kCutOffRecord.size(), out);
  }
  if (std::ferror(out) || std::fclose(out) != 0) {
    std::perror(options.output ? options.output : "standard output");
    return 1;
  }
  return 0;
}
