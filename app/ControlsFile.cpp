/*
 * Reads the [controls] table of a parsed settings file into a Controls value and writes such a
 * value back as TOML text. readControls starts from a default Controls and lets a ControlsReader
 * overwrite single fields, so a missing or rejected entry simply keeps its default. Keys and pad
 * controls are each read in two passes: first every usable entry is taken, then clashes between
 * actions are undone one at a time. Rejected entries are reported through reject.
 */
#include "app/ControlsFile.h"

#include <iostream>
#include <sstream>

namespace {

// visit passes the node's concrete type to the lambda, so a value of the wrong kind, even an array
// or a table, can be printed.
std::string shown(const toml::node& node) {
  std::ostringstream out;
  node.visit([&](const auto& value) { out << value; });
  return out.str();
}

class ControlsReader {
 public:
  ControlsReader(const std::string& path, Controls& values) : path_(path), values_(values) {}

  // Only prints: the caller must already have left or put the fallback in the values.
  void reject(const std::string& key, const toml::node& node, const std::string& why,
              const std::string& fallback) {
    std::cout << path_ << ": ignoring " << key << " = " << shown(node) << " (" << why << "), using "
              << fallback << std::endl;
  }

  void flag(const toml::table& table, const char* name, bool& value) {
    const toml::node* node = table.get(name);
    if (node == nullptr) return;
    if (const auto* b = node->as_boolean())
      value = b->get();
    else
      reject(std::string("controls.") + name, *node, "not a valid value", value ? "true" : "false");
  }

  // Both bounds are allowed, and a value outside them is rejected, not clamped: with 50 to 150,
  // 160 leaves the value as it was. as_integer gives null for a float, so 100.0 is rejected too.
  void number(const toml::table& table, const char* name, int& value, int lowest, int highest) {
    const toml::node* node = table.get(name);
    if (node == nullptr) return;
    const auto* n = node->as_integer();
    if (n != nullptr && n->get() >= lowest && n->get() <= highest)
      value = static_cast<int>(n->get());
    else
      reject(std::string("controls.") + name, *node, "not a valid value", std::to_string(value));
  }

  // Each action's key from the table; then, while two actions share a key, the one the file set
  // (the later of two) goes back to its default.
  void keys(const toml::table& table) {
    // Set while an action still has the key the file gave it. The loser of a clash must have one,
    // as its node is printed.
    const toml::node* given[kActionCount] = {};
    // Clashes wait until every entry is read, so a file may swap two actions' keys.
    for (int a = 0; a < kActionCount; ++a) {
      const Action action = static_cast<Action>(a);
      const toml::node* node = table.get(actionFileName(action));
      if (node == nullptr) continue;
      const std::string key = std::string("controls.") + actionFileName(action);
      const auto* s = node->as_string();
      const int code = s != nullptr ? keyFromName(s->get()) : -1;
      if (code < 0) {
        reject(key, *node, "not a key name", keyName(values_.keys[a]));
        continue;
      }
      if (const char* why = keyRefusal(action, code)) {
        reject(key, *node, why, keyName(values_.keys[a]));
        continue;
      }
      values_.keys[a] = code;
      given[a] = node;
    }
    // One clash is settled per round and the scan starts over, because a default put back can
    // clash in turn. With defaults K0, K1, K2 and a file giving action 0 K1 and action 1 K2,
    // action 1 first loses to action 2 and returns to K1, then action 0 loses to action 1 and
    // returns to K0. Each round clears one given entry, so the loop ends.
    for (;;) {
      int keeper = -1, loser = -1;
      for (int a = 0; a < kActionCount && loser < 0; ++a)
        for (int b = a + 1; b < kActionCount && loser < 0; ++b)
          if (values_.keys[a] == values_.keys[b]) {
            // If the file did not set b it must have set a, which holds as long as no two defaults
            // share a key.
            keeper = given[b] != nullptr ? a : b;
            loser = given[b] != nullptr ? b : a;
          }
      if (loser < 0) return;
      const Action action = static_cast<Action>(loser);
      values_.keys[loser] = Controls::design().keys[loser];
      reject(std::string("controls.") + actionFileName(action), *given[loser],
             keyName(values_.keys[keeper]) + " is bound to " + actionFileName(static_cast<Action>(keeper)),
             keyName(values_.keys[loser]));
      // Back at its default, the action now wins a later clash with one the file set.
      given[loser] = nullptr;
    }
  }

  // Works as keys does, but two actions clash as soon as their sets have one control in common,
  // and the loser's whole list then goes back to its default. Empty sets never clash, so several
  // actions may have no pad control.
  void pads(const toml::table& table) {
    const toml::node* given[kActionCount] = {};
    for (int a = 0; a < kActionCount; ++a) {
      const Action action = static_cast<Action>(a);
      const toml::node* node = table.get(actionFileName(action));
      if (node == nullptr) continue;
      PadSet set = 0;
      if (!padSet(*node, set)) {
        reject(std::string("controls.pad.") + actionFileName(action), *node, "not a list of pad controls",
               padSetName(values_.pads[a]));
        continue;
      }
      values_.pads[a] = set;
      given[a] = node;
    }
    for (;;) {
      int keeper = -1, loser = -1;
      for (int a = 0; a < kActionCount && loser < 0; ++a)
        for (int b = a + 1; b < kActionCount && loser < 0; ++b)
          if ((values_.pads[a] & values_.pads[b]) != 0) {
            keeper = given[b] != nullptr ? a : b;
            loser = given[b] != nullptr ? b : a;
          }
      if (loser < 0) return;
      const PadSet shared = values_.pads[keeper] & values_.pads[loser];
      values_.pads[loser] = Controls::design().pads[loser];
      reject(std::string("controls.pad.") + actionFileName(static_cast<Action>(loser)), *given[loser],
             padSetName(shared) + " is bound to " + actionFileName(static_cast<Action>(keeper)),
             padSetName(values_.pads[loser]));
      given[loser] = nullptr;
    }
  }

 private:
  // A list of pad control names, a single name, or "None".
  static bool padSet(const toml::node& node, PadSet& set) {
    if (const auto* s = node.as_string()) {
      if (s->get() == "None" || s->get() == "none") return true;
      const int control = padControlFromName(s->get());
      if (control < 0) return false;
      set = padBit(control);
      return true;
    }
    const auto* list = node.as_array();
    if (list == nullptr) return false;
    // One bad item rejects the whole list and may leave set partly filled, so the caller drops it.
    // An empty list gives the empty set.
    for (const toml::node& item : *list) {
      const auto* s = item.as_string();
      const int control = s != nullptr ? padControlFromName(s->get()) : -1;
      if (control < 0) return false;
      set |= padBit(control);
    }
    return true;
  }

  const std::string& path_;
  Controls& values_;
};

}  // namespace

Controls readControls(const toml::table& file, const std::string& path) {
  Controls values;
  const toml::node* node = file.get("controls");
  if (node == nullptr) return values;
  ControlsReader read(path, values);
  const toml::table* table = node->as_table();
  if (table == nullptr) {
    read.reject("controls", *node, "not a table", "the default controls");
    return values;
  }
  read.flag(*table, "debug_keys", values.debugKeys);
  read.number(*table, "steering_sensitivity", values.steeringSensitivity, 50, 150);
  read.keys(*table);
  if (const toml::node* pad = table->get("pad")) {
    if (const toml::table* pads = pad->as_table())
      read.pads(*pads);
    else
      read.reject("controls.pad", *pad, "not a table", "the default pad controls");
  }
  return values;
}

Controls parseControls(const std::string& text, const std::string& path) {
  try {
    return readControls(toml::parse(text, path), path);
  } catch (const toml::parse_error&) {
    return Controls();
  }
}

std::string formatControls(const Controls& v) {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::ostringstream out;
  out << "\n[controls]\n"
      << "# Keys by name: \"Up\", \"W\", \"Space\", \"Left shift\", \"F5\", \"Keypad 4\"; Escape always ends "
         "a race too.\n"
      << "debug_keys = " << flag(v.debugKeys) << "  # off: the race's debug keys do nothing, P pauses\n"
      << "steering_sensitivity = " << v.steeringSensitivity << "  # percent, 50 to 150\n";
  for (int a = 0; a < kActionCount; ++a)
    out << actionFileName(static_cast<Action>(a)) << " = \"" << keyName(v.keys[a]) << "\"\n";
  // A TOML header ends the table before it, so every [controls] key has to be written above this
  // one.
  out << "\n[controls.pad]\n"
      << "# \"A\", \"B\", \"X\", \"Y\", \"Left shoulder\", \"Right shoulder\", \"Back\", \"Start\", \"D-pad "
         "left\",\n"
      << "# \"Left trigger\", \"Right trigger\" and so on; the left stick always steers too.\n";
  for (int a = 0; a < kActionCount; ++a) {
    out << actionFileName(static_cast<Action>(a)) << " = [";
    bool first = true;
    for (int control = 0; control < kPadControlCount; ++control) {
      // An action without controls comes out as [], which padSet reads back as the empty set.
      if ((v.pads[a] & padBit(control)) == 0) continue;
      out << (first ? "\"" : ", \"") << padControlName(control) << "\"";
      first = false;
    }
    out << "]\n";
  }
  return out.str();
}
