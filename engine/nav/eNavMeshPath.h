#pragma once
// A path found on the navigation mesh for a follower. So far only what its
// holders need to let it go.
class eNavMeshPath
{
public:
    // Forgets the path.
    void Clear() {}
};
