/*
 * Keeps a moving window of track under the root node. Each update first drops passed pieces from
 * the front of the queue, then refills its back from the generator. Both steps hand the back wall
 * to whichever piece becomes oldest.
 */
#include "world/TrackStream.h"

#include "base/TypeTag.h"
#include "physics/PhysicsObject.h"
#include "scene/SceneNode.h"
#include "world/Mapgenerator.h"

TrackStream::TrackStream(SceneNode& root, std::unique_ptr<Mapgenerator> generator)
    : root_(root), generator_(std::move(generator)) {}

TrackStream::~TrackStream() = default;

uint32_t TrackStream::seed() const { return generator_->seed(); }

void TrackStream::update(glm::vec3 vehicle, bool first) {
  const float retire = static_cast<float>(kRetireDistance);
  while (!pieces_.empty()) {
    SceneNode* front = pieces_.front();
    // Reads the piece's first physics object, so a piece must hold at least one.
    const glm::vec3 q = front->getPhysicsObjects().front()->getPosition();
    // Strict comparison: with q.z at 100, the piece stays at vehicle z 580 and goes just beyond,
    // unless x already retires it. The first piece kept ends the scan.
    if (!(vehicle.z > q.z + retire || vehicle.x > q.x + retire)) break;
    root_.deleteChildNode(front);
    pieces_.pop_front();
    ++piecesRetired_;
    if (!pieces_.empty()) activateBackWall(pieces_.front());
  }
  while (pieces_.size() < kLivePieces) {
    SceneNode* piece = generator_->GenerateMap(first);
    ++piecesGenerated_;
    // Tested before the push: an empty queue means this piece becomes the oldest, which the
    // retiring loop could not have given a wall.
    if (pieces_.empty()) activateBackWall(piece);
    pieces_.push_back(piece);
    root_.addChildNode(piece);
  }
}

void TrackStream::activateBackWall(SceneNode* piece) {
  for (PhysicsObject* object : piece->getPhysicsObjects()) {
    if (object->getTypeTag() != TypeTag::BackWall) continue;
    auto* managed = dynamic_cast<ManagedPhysicsObject*>(object);
    if (managed == nullptr) continue;
    managed->addToWorld();
    return;
  }
}
