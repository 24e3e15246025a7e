// Placeholder unit for an area that has no code yet.
