#pragma once

#include "Catalog.h"
#include "Json.h"

#include <vector>

namespace devservice {

struct ServiceState;

// One discussion comment in the service's own terms; written out in the reply
// form of its title by commentReply.
struct DiscussionComment {
    std::string id;
    std::string userName;
    std::string avatar;
    std::string text;
    int64_t createdSec = 0;
    std::string replyTo;
    int64_t likes = 0;
    int64_t replies = 0;
    bool vip = false;
};

// The comments of a title: the ones viewers posted in this run, newest first,
// then the catalogue's, made up from its users and texts by the title's id.
std::vector<DiscussionComment> titleComments(const Catalog &catalog, const TitleData &title,
    const ServiceState &state);
Json commentReply(const TitleData &title, const std::vector<DiscussionComment> &comments, int64_t page,
    int64_t limit);

} // namespace devservice
