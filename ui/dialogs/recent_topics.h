#pragma once
// The three most recently run topics, most recent first, as the "Темы" menu lists
// them. Topic indices move whenever a topic is created, renamed or deleted (the
// catalogue stays sorted by name), so the list keeps each topic's name, which the
// catalogue holds unique, and finds its index when it is used.
#include <string>
#include <vector>

namespace zelmar {

class TopicsCatalog;

class RecentTopics {
 public:
  static constexpr int kPlaces = 3;

  // Names (code page 1251), most recent first; at most kPlaces.
  const std::vector<std::string>& Names() const { return names_; }
  int Count() const { return static_cast<int>(names_.size()); }

  // A topic was run from the catalogue dialog: a name already listed changes
  // nothing, else it goes first and the third falls out. True when the list changed.
  bool Add(const std::string& name);
  // A recent topic was chosen from the menu: place moves to the front, the places
  // before it move down one. False for a place that is not used.
  bool MoveToFront(int place);
  // The topic was given a new name; true when it was listed.
  bool Renamed(const std::string& from, const std::string& to);
  // The topic is gone; true when it was listed.
  bool Forget(const std::string& name);

  // The catalogue index of the topic at place, or -1 when the place is not used or
  // the catalogue has no topic of that name.
  int Resolve(const TopicsCatalog& catalog, int place) const;

 private:
  std::vector<std::string> names_;
};

// The index of the topic named name (code page 1251), or -1.
int IndexOfTopicName(const TopicsCatalog& catalog, const std::string& name);

}  // namespace zelmar
