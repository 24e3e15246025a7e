#pragma once
// A room of the world: one cell of level space in a room set. Cameras keep
// the room that holds their eye, as the world finds it; nothing here looks
// inside a room yet.
class eRoom;
