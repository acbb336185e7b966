// tools/client_ui/tests/bound_names.h — the names the client looks up in the played project, each
// with the kind, the tags and the hit column the layout gives it. Taken from the layout document's
// tables by hand, so the contract test compares the generator with the document, not with itself.
#pragma once

#include <string>
#include <vector>

namespace morlo::client_ui::testing {

struct BoundName {
  std::string name;
  std::string kind;              // "rectangle", "textbox", ...
  std::vector<std::string> tags;  // exactly these condition tags
  // "-": no hitbox; "H": a hitbox without actions; "NAV:P" / "GO:P": leave the page, open P;
  // "TGL:A|B": A on, B off.
  std::string hit;
};

// Every bound name of the tables, the generated bracket and chat rows included.
const std::vector<BoundName>& bound_names();

// The names of "Parked names" with their kinds.
const std::vector<BoundName>& parked_names();

// The conditions in the document's order, "Parked" last.
const std::vector<std::string>& all_conditions();

}  // namespace morlo::client_ui::testing
