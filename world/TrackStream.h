#pragma once
// The endless track as the race streams it: always three live pieces, oldest first. Pieces far
// enough behind the vehicle are retired, the generator's next pieces are added ahead, and only the
// oldest live piece has its back wall in the world. Freezing (the race's P key) stops both.
#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <memory>

class Mapgenerator;
class SceneNode;

class TrackStream {
 public:
  // Streams `generator`'s pieces into `root`, which owns each piece once it is added and must
  // outlive the stream's use of it.
  TrackStream(SceneNode& root, std::unique_ptr<Mapgenerator> generator);
  ~TrackStream();
  TrackStream(const TrackStream&) = delete;
  TrackStream& operator=(const TrackStream&) = delete;

  // Retires the pieces whose first physics object lies more than the retire distance behind
  // `vehicle` along z or x (the new oldest gets its back wall), then tops the queue up to three.
  // `first` asks the generator for the pieces of a race being built.
  void update(glm::vec3 vehicle, bool first);
  // Puts the piece's back wall (its first physics object tagged TypeTag::BackWall) into the world.
  static void activateBackWall(SceneNode* piece);

  bool frozen() const { return frozen_; }
  void setFrozen(bool frozen) { frozen_ = frozen; }

  const std::deque<SceneNode*>& pieces() const { return pieces_; }
  int64_t piecesGenerated() const { return piecesGenerated_; }
  int64_t piecesRetired() const { return piecesRetired_; }
  // The seed of the track.
  uint32_t seed() const;

  // How far behind the vehicle a piece's origin may lie before it is retired.
  static constexpr int kRetireDistance = 480;
  // Live pieces the stream keeps.
  static constexpr size_t kLivePieces = 3;

 private:
  SceneNode& root_;
  std::unique_ptr<Mapgenerator> generator_;
  std::deque<SceneNode*> pieces_;
  bool frozen_ = false;
  int64_t piecesGenerated_ = 0;
  int64_t piecesRetired_ = 0;
};
