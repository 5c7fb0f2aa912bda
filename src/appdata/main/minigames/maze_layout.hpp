#pragma once
// The hospital maze: its walls, goal, ball and beds, in content units relative
// to the centre of the 253 x 253 maze picture (x to the right, y downwards).
// The picture is drawn from art/maze/walls.json; a test holds these numbers
// to that file, so that what the player sees is what the ball hits.
#include <array>

#include "platform/display/affine.hpp"

namespace oxyra::appdata::minigames::maze {

inline constexpr float kPictureSize = 253;

/// Nine convex walls, their vertices clockwise as seen on screen.
inline constexpr std::array<std::array<Point, 4>, 9> kWalls{{
    {{{-106.5f, -126.5f}, {-106.5f, 127.5f}, {-128.5f, 126.5f}, {-128.5f, -125.5f}}},  // left outer wall
    {{{-104.5f, 62.5f}, {-64.5f, 62.5f}, {-63.5f, 128.5f}, {-106.5f, 129.5f}}},        // lower left block
    {{{129.5f, 104.5f}, {129.5f, 128.5f}, {-62.5f, 128.5f}, {-63.5f, 104.5f}}},        // bottom wall
    {{{-66.5f, 20.5f}, {-105.5f, 19.5f}, {-105.5f, 1.5f}, {-65.5f, 1.5f}}},      // ledge on the left wall
    {{{104.5f, -43.5f}, {-61.5f, -42.5f}, {-61.5f, -62.5f}, {104.5f, -63.5f}}},  // cross wall
    {{{-106.5f, -126.5f},
      {107.5f, -126.5f},
      {106.83332824707f, -106.83332824707f},
      {-106.166666030884f, -106.83332824707f}}},                                   // top wall
    {{{-1.5f, 58.5f}, {-20.5f, 58.5f}, {-20.5f, -41.5f}, {-0.5f, -41.5f}}},        // central post
    {{{66.5f, 1.5f}, {65.5f, 106.5f}, {43.5f, 103.5f}, {43.5f, 0.5f}}},            // right post
    {{{127.5f, 106.5f}, {106.5f, 109.5f}, {105.5f, -127.5f}, {128.5f, -127.5f}}},  // right outer wall
}};

inline constexpr Point kGoalCentre{82.5f, -86.5f};
inline constexpr float kGoalW = 42, kGoalH = 38;
inline constexpr Point kBallCentre{85.5f, 87.5f};
inline constexpr float kBallSize = 16, kBallRadius = 8;
inline constexpr float kBedW = 24, kBedH = 54;

struct Bed {
    int number;
    Point start;
    float rotation;  ///< degrees
    bool alongY;     ///< the axis it moves on
    float distance;
    float firstSign;  ///< +1: its first leg adds the distance (down, right); -1 subtracts it
};
/// Each bed stops at least a ball's diameter (16) short of the walls it moves
/// towards, so that a ball caught between them is never squeezed into a wall.
/// Each end of a lane that ran closer (bed 1 to 1 unit under the cross wall
/// and 2.5 over the bottom wall, bed 2 to 2 off the corner block, bed 3 to 0.5
/// under the cross wall, bed 4 to 4.5 off the left wall) is pulled back to
/// 16.5 units; the other ends, the axes, the first directions and the
/// 2.5-second legs are as they were.
inline constexpr std::array<Bed, 4> kBeds{{
    {1, {30, 1}, 0, true, 60, +1},      // first down, between y 1 and 61
    {2, {-20, 90}, 270, false, 11, +1},  // first right, between x -20 and -9
    {3, {-31, 50}, 180, true, 49, -1},   // first up, between y 50 and 1
    {4, {35, -78}, 90, false, 98, -1},   // first left, between x 35 and -63
}};
/// One leg of a bed, at constant speed.
inline constexpr double kBedLegMs = 2500;

}  // namespace oxyra::appdata::minigames::maze
